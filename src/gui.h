// CalcFrame: the calculator's one window, with its display, its 23 buttons, number entry,
// left-to-right evaluation and keyboard input.
#pragma once

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/tooltip.h>

#include <optional>
#include <string>

#include "display.h"
#include "layout.h"
#include "pending_paste.h"
#include "platform.h"

// The pending or requested operation. 1 to 6 take memory and the displayed number,
// 7 and 8 the displayed number alone; OP_NONE takes the displayed number into memory.
enum Operation_t {
    OP_NONE = 0,
    OP_ADD = 1,
    OP_SUB = 2,
    OP_MUL = 3,
    OP_DIV = 4,
    OP_POW = 5,
    OP_ROOT = 6,
    OP_ABS = 7,
    OP_FACT = 8,
};

// Button ids: one consecutive run, and no control has id 1.
enum {
    ID_NUM1 = 2,
    ID_NUM2,
    ID_NUM3,
    ID_NUM4,
    ID_NUM5,
    ID_NUM6,
    ID_NUM7,
    ID_NUM8,
    ID_NUM9,
    ID_NUM0,
    ID_ADD,
    ID_SUB,
    ID_MUL,
    ID_DIV,
    ID_CLEAR,
    ID_POW,
    ID_SQR,
    ID_ABS,
    ID_FACT,
    ID_EQU,
    ID_DEC,
    ID_CE,
    ID_SGN,
};

// The number of decimals a result is shown with: 4 for magnitudes of 1 or more, zero,
// infinities and NaN; otherwise 4 plus the count of multiplications by ten that bring
// the magnitude to 1.
int getDoubleFormat(long double x);

class CalcFrame : public wxFrame {
public:
    explicit CalcFrame(const wxString& title);
    ~CalcFrame() override;

protected:
    // Calculator state.
    Operation_t currentOperation;
    double memory;
    bool showingResult;
    NumberDisplay* display;

    // Button fields; written by the constructor only.
    wxButton* buttonClear;
    wxButton* buttonCe;
    wxButton* buttonAbs;
    wxButton* buttonSqr;
    wxButton* buttonPow;
    wxButton* buttonDiv;
    wxButton* buttonMul;
    wxButton* buttonFact;
    wxButton* button7;
    wxButton* button8;
    wxButton* button9;
    wxButton* buttonAdd;
    wxButton* button4;
    wxButton* button5;
    wxButton* button6;
    wxButton* buttonSub;
    wxButton* button1;
    wxButton* button2;
    wxButton* button3;
    wxButton* button0;
    wxButton* buttonDec;
    wxButton* buttonEqu;
    wxButton* buttonSgn;

    // Tooltip fields; each tooltip belongs to its button once attached.
    wxToolTip* tip0;
    wxToolTip* tip1;
    wxToolTip* tip2;
    wxToolTip* tip3;
    wxToolTip* tip4;
    wxToolTip* tip5;
    wxToolTip* tip6;
    wxToolTip* tip7;
    wxToolTip* tip8;
    wxToolTip* tip9;
    wxToolTip* tipEqu;
    wxToolTip* tipDec;
    wxToolTip* tipSgn;
    wxToolTip* tipAdd;
    wxToolTip* tipSub;
    wxToolTip* tipMul;
    wxToolTip* tipDiv;
    wxToolTip* tipPow;
    wxToolTip* tipSqr;
    wxToolTip* tipCe;
    wxToolTip* tipClear;
    wxToolTip* tipFact;
    wxToolTip* tipAbs;

    // Click handlers: entry.
    void num0Press(wxCommandEvent& event);
    void num1Press(wxCommandEvent& event);
    void num2Press(wxCommandEvent& event);
    void num3Press(wxCommandEvent& event);
    void num4Press(wxCommandEvent& event);
    void num5Press(wxCommandEvent& event);
    void num6Press(wxCommandEvent& event);
    void num7Press(wxCommandEvent& event);
    void num8Press(wxCommandEvent& event);
    void num9Press(wxCommandEvent& event);
    void decPress(wxCommandEvent& event);
    void clearPress(wxCommandEvent& event);
    void cePress(wxCommandEvent& event);
    void sgnPress(wxCommandEvent& event);

    // Click handlers: evaluation.
    void equPress(wxCommandEvent& event);
    void addPress(wxCommandEvent& event);
    void subPress(wxCommandEvent& event);
    void mulPress(wxCommandEvent& event);
    void divPress(wxCommandEvent& event);
    void powPress(wxCommandEvent& event);
    void sqrPress(wxCommandEvent& event);
    void absPress(wxCommandEvent& event);
    void factPress(wxCommandEvent& event);

    // Keyboard.
    void keyHandler(wxKeyEvent& event);

    // Entry workers.
    void numberPress(const char* digit);
    void clearHandler();
    void SignChangeHandler();
    void decHandler();
    void ceHandler();
    void softClear();
    bool isDisplayingDecimal();
    void infHandle();
    bool isInf();

    // Evaluation workers.
    void equHandler();
    void buttonOpHandler(Operation_t op);
    void unaryHandler(Operation_t op);
    void operationHandler(Operation_t op);
    void storeNumber();
    long double getNum();
    void displayResult();

    // Clipboard workers.
    void copyHandler();
    void pasteHandler();
    // Whether a paste still waits for the clipboard, the keys and clicks behind it held.
    bool pasteWaiting() const { return paste.waiting(); }

private:
    void appendToEntry(const wxString& text);
    void keyCommand(const KeyCommand& command);
    void moveFocus(bool forward);
    void pasted(const std::optional<std::string>& text);

    // Layout, at the window's DPI.
    void resized(wxSizeEvent& event);
    void dpiChanged(wxDPIChangedEvent& event);

    FrameLayout layout;
    PendingPaste paste;  // a paste waiting for the clipboard, and the keys and clicks behind it

    wxDECLARE_EVENT_TABLE();
};
