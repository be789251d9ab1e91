#include "gui.h"

#include "calc_math.h"
#include "display.h"
#include "pasted_number.h"
#include "platform.h"

#include <wx/translation.h>

#include <algorithm>
#include <vector>

// ----------------------------------------------------------------------------
// constants
// ----------------------------------------------------------------------------

namespace {

// Typing stops at this many characters; results are written whole, whatever their length.
constexpr long kEntryMaxLength = 30;

// The display's name for screen readers, in the user's language (see translated).
const char kDisplayName[] = wxTRANSLATE("Display");

}  // namespace

// ----------------------------------------------------------------------------
// event table
// ----------------------------------------------------------------------------

// clang-format off
wxBEGIN_EVENT_TABLE(CalcFrame, wxFrame)
    EVT_BUTTON(ID_NUM0, CalcFrame::num0Press)
    EVT_BUTTON(ID_NUM1, CalcFrame::num1Press)
    EVT_BUTTON(ID_NUM2, CalcFrame::num2Press)
    EVT_BUTTON(ID_NUM3, CalcFrame::num3Press)
    EVT_BUTTON(ID_NUM4, CalcFrame::num4Press)
    EVT_BUTTON(ID_NUM5, CalcFrame::num5Press)
    EVT_BUTTON(ID_NUM6, CalcFrame::num6Press)
    EVT_BUTTON(ID_NUM7, CalcFrame::num7Press)
    EVT_BUTTON(ID_NUM8, CalcFrame::num8Press)
    EVT_BUTTON(ID_NUM9, CalcFrame::num9Press)
    EVT_BUTTON(ID_DEC, CalcFrame::decPress)
    EVT_BUTTON(ID_CLEAR, CalcFrame::clearPress)
    EVT_BUTTON(ID_CE, CalcFrame::cePress)
    EVT_BUTTON(ID_SGN, CalcFrame::sgnPress)
    EVT_BUTTON(ID_EQU, CalcFrame::equPress)
    EVT_BUTTON(ID_ADD, CalcFrame::addPress)
    EVT_BUTTON(ID_SUB, CalcFrame::subPress)
    EVT_BUTTON(ID_MUL, CalcFrame::mulPress)
    EVT_BUTTON(ID_DIV, CalcFrame::divPress)
    EVT_BUTTON(ID_POW, CalcFrame::powPress)
    EVT_BUTTON(ID_SQR, CalcFrame::sqrPress)
    EVT_BUTTON(ID_ABS, CalcFrame::absPress)
    EVT_BUTTON(ID_FACT, CalcFrame::factPress)
wxEND_EVENT_TABLE()
// clang-format on

// ----------------------------------------------------------------------------
// construction
// ----------------------------------------------------------------------------

CalcFrame::CalcFrame(const wxString& title)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, FrameLayout::kLargest,
              wxDEFAULT_FRAME_STYLE | wxTAB_TRAVERSAL),
      layout(this),
      paste(this, [this](const KeyCommand& command) { keyCommand(command); })
{
    layout.open();
    giveDialogFace(this);

    display = new NumberDisplay(this, translated(kDisplayName));

    static const struct {
        wxToolTip* CalcFrame::*field;
        const char* text;
    } tooltips[] = {
        {&CalcFrame::tip0, "Prida cislo 0."},
        {&CalcFrame::tip1, "Prida cislo 1."},
        {&CalcFrame::tip2, "Prida cislo 2."},
        {&CalcFrame::tip3, "Prida cislo 3."},
        {&CalcFrame::tip4, "Prida cislo 4."},
        {&CalcFrame::tip5, "Prida cislo 5."},
        {&CalcFrame::tip6, "Prida cislo 6."},
        {&CalcFrame::tip7, "Prida cislo 7."},
        {&CalcFrame::tip8, "Prida cislo 8."},
        {&CalcFrame::tip9, "Prida cislo 9."},
        {&CalcFrame::tipEqu, "Zobrazi vysledek."},
        {&CalcFrame::tipDec, "Prida desetinnou tecku za cislo, pokud ji cislo jeste nema."},
        {&CalcFrame::tipSgn, "Zmeni znamenko zobrazeneho cislo. "
                             "Nastavi displej na -0 pokud zobrazuje vysledek."},
        {&CalcFrame::tipAdd, "Secte prave zobrazene a nasledujici cislo."},
        {&CalcFrame::tipSub, "Odecte prave zobrazene a nasledujici cislo."},
        {&CalcFrame::tipMul, "Vynasobi prave zobrazene a nasledujici cislo."},
        {&CalcFrame::tipDiv, "Vydeli prave zobrazene cislo, nasledujicim cislem. "
                             "Deleni nulou zobrazi 0."},
        {&CalcFrame::tipPow, "Umocni prave zobrazene cislo na nasledujici cislo."},
        {&CalcFrame::tipSqr, "Odmocni prave zobrazene cislo nasledujicim cislem. "
                             "Zaporna odmocnina zobrazi 0."},
        {&CalcFrame::tipCe, "Odstrani posledni cislici z displeje. "
                            "Vymaze provede CLR pokud prave zobrazuje vysledek."},
        {&CalcFrame::tipClear, "Vymaze displej a pamet kalkulacky."},
        {&CalcFrame::tipFact, "Vypocita faktorial prave zobrazeneho cisla. "
                              "Zaporne cislo zobrazi 0."},
        {&CalcFrame::tipAbs, "Zobrazi absolutni hodnotu prave zobrazeneho cisla."},
    };
    for (const auto& tooltip : tooltips)
        this->*tooltip.field = new wxToolTip(tooltip.text);

    // In creation order, which is also the keyboard navigation order. A button whose label is a
    // symbol has a name of words for screen readers, which would spell the symbol or say nothing;
    // the digits are spoken by their labels. The tooltips stay what they describe. The names are
    // English here and reach the screen reader in the user's language (see translated); wide
    // literals reach the toolkit as they are written here, whatever the locale's encoding.
    static const struct {
        wxButton* CalcFrame::*field;
        const wchar_t* label;
        const char* spokenName;
        int id;
        int row, column, rowSpan;
        wxToolTip* CalcFrame::*tooltip;
    } buttons[] = {
        {&CalcFrame::buttonEqu, L"=", wxTRANSLATE("Equals"), ID_EQU, 4, 3, 2, &CalcFrame::tipEqu},
        {&CalcFrame::buttonClear, L"CLR", wxTRANSLATE("Clear all"), ID_CLEAR, 0, 2, 1,
         &CalcFrame::tipClear},
        {&CalcFrame::buttonCe, L"\u232B", wxTRANSLATE("Delete digit"), ID_CE, 0, 3, 1,
         &CalcFrame::tipCe},
        {&CalcFrame::buttonAbs, L"|X|", wxTRANSLATE("Absolute value"), ID_ABS, 0, 0, 1,
         &CalcFrame::tipAbs},
        {&CalcFrame::buttonSqr, L"\u221A", wxTRANSLATE("Root"), ID_SQR, 1, 0, 1,
         &CalcFrame::tipSqr},
        {&CalcFrame::buttonPow, L"^", wxTRANSLATE("Power"), ID_POW, 1, 1, 1, &CalcFrame::tipPow},
        {&CalcFrame::buttonDiv, L"/", wxTRANSLATE("Divided by"), ID_DIV, 1, 2, 1,
         &CalcFrame::tipDiv},
        {&CalcFrame::buttonMul, L"*", wxTRANSLATE("Times"), ID_MUL, 1, 3, 1, &CalcFrame::tipMul},
        {&CalcFrame::buttonFact, L"X!", wxTRANSLATE("Factorial"), ID_FACT, 0, 1, 1,
         &CalcFrame::tipFact},
        {&CalcFrame::button7, L"7", nullptr, ID_NUM7, 2, 0, 1, &CalcFrame::tip7},
        {&CalcFrame::button8, L"8", nullptr, ID_NUM8, 2, 1, 1, &CalcFrame::tip8},
        {&CalcFrame::button9, L"9", nullptr, ID_NUM9, 2, 2, 1, &CalcFrame::tip9},
        {&CalcFrame::buttonAdd, L"+", wxTRANSLATE("Plus"), ID_ADD, 3, 3, 1, &CalcFrame::tipAdd},
        {&CalcFrame::button4, L"4", nullptr, ID_NUM4, 3, 0, 1, &CalcFrame::tip4},
        {&CalcFrame::button5, L"5", nullptr, ID_NUM5, 3, 1, 1, &CalcFrame::tip5},
        {&CalcFrame::button6, L"6", nullptr, ID_NUM6, 3, 2, 1, &CalcFrame::tip6},
        {&CalcFrame::buttonSub, L"-", wxTRANSLATE("Minus"), ID_SUB, 2, 3, 1, &CalcFrame::tipSub},
        {&CalcFrame::button1, L"1", nullptr, ID_NUM1, 4, 0, 1, &CalcFrame::tip1},
        {&CalcFrame::button2, L"2", nullptr, ID_NUM2, 4, 1, 1, &CalcFrame::tip2},
        {&CalcFrame::button3, L"3", nullptr, ID_NUM3, 4, 2, 1, &CalcFrame::tip3},
        {&CalcFrame::buttonSgn, L"+/-", wxTRANSLATE("Change sign"), ID_SGN, 5, 0, 1,
         &CalcFrame::tipSgn},
        {&CalcFrame::button0, L"0", nullptr, ID_NUM0, 5, 1, 1, &CalcFrame::tip0},
        {&CalcFrame::buttonDec, L".", wxTRANSLATE("Decimal point"), ID_DEC, 5, 2, 1,
         &CalcFrame::tipDec},
    };
    for (const auto& entry : buttons) {
        wxButton* button = new wxButton(this, entry.id, entry.label, wxDefaultPosition,
                                        layout.buttonSize(entry.rowSpan), 0);
        this->*entry.field = button;
        layout.addButton(button, entry.row, entry.column, entry.rowSpan);
        button->Bind(wxEVT_KEY_DOWN, &CalcFrame::keyHandler, this);
        button->SetToolTip(this->*entry.tooltip);
        if (entry.spokenName != nullptr)
            setAccessibleName(button, translated(entry.spokenName));
        giveLabelGlyphs(button);
    }

    memory = 0.0;
    currentOperation = OP_NONE;
    showingResult = false;

    Bind(wxEVT_KEY_DOWN, &CalcFrame::keyHandler, this);
    display->Bind(wxEVT_KEY_DOWN, &CalcFrame::keyHandler, this);

    layout.setDisplay(display);
    layout.layOut();
    Bind(wxEVT_SIZE, &CalcFrame::resized, this);
    Bind(wxEVT_DPI_CHANGED, &CalcFrame::dpiChanged, this);
    followDpiChanges(this);
    display->startFitting();
    Centre(wxBOTH);
    // The focus starts on the display, whose name and number a screen reader reads first.
    focusFirst(this, display);
}

// The controls outlive the frame's members and its destructor: their keys are taken back first.
CalcFrame::~CalcFrame()
{
    for (wxWindow* control : GetChildren())
        control->Unbind(wxEVT_KEY_DOWN, &CalcFrame::keyHandler, this);
}

// ----------------------------------------------------------------------------
// layout
// ----------------------------------------------------------------------------

void CalcFrame::resized(wxSizeEvent& event)
{
    event.Skip();
    layout.layOut();
}

// A move to a monitor of another DPI (on Windows; see followDpiChanges).
void CalcFrame::dpiChanged(wxDPIChangedEvent& event)
{
    event.Skip();
    layout.dpiChanged(event.GetNewDPI());
}

// ----------------------------------------------------------------------------
// click handlers
// ----------------------------------------------------------------------------

void CalcFrame::num0Press(wxCommandEvent&) { numberPress("0"); }
void CalcFrame::num1Press(wxCommandEvent&) { numberPress("1"); }
void CalcFrame::num2Press(wxCommandEvent&) { numberPress("2"); }
void CalcFrame::num3Press(wxCommandEvent&) { numberPress("3"); }
void CalcFrame::num4Press(wxCommandEvent&) { numberPress("4"); }
void CalcFrame::num5Press(wxCommandEvent&) { numberPress("5"); }
void CalcFrame::num6Press(wxCommandEvent&) { numberPress("6"); }
void CalcFrame::num7Press(wxCommandEvent&) { numberPress("7"); }
void CalcFrame::num8Press(wxCommandEvent&) { numberPress("8"); }
void CalcFrame::num9Press(wxCommandEvent&) { numberPress("9"); }
void CalcFrame::decPress(wxCommandEvent&) { decHandler(); }
void CalcFrame::clearPress(wxCommandEvent&) { clearHandler(); }
void CalcFrame::cePress(wxCommandEvent&) { ceHandler(); }
void CalcFrame::sgnPress(wxCommandEvent&) { SignChangeHandler(); }

void CalcFrame::equPress(wxCommandEvent&) { equHandler(); }
void CalcFrame::addPress(wxCommandEvent&) { buttonOpHandler(OP_ADD); }
void CalcFrame::subPress(wxCommandEvent&) { buttonOpHandler(OP_SUB); }
void CalcFrame::mulPress(wxCommandEvent&) { buttonOpHandler(OP_MUL); }
void CalcFrame::divPress(wxCommandEvent&) { buttonOpHandler(OP_DIV); }
void CalcFrame::powPress(wxCommandEvent&) { buttonOpHandler(OP_POW); }
void CalcFrame::sqrPress(wxCommandEvent&) { buttonOpHandler(OP_ROOT); }
void CalcFrame::absPress(wxCommandEvent&) { unaryHandler(OP_ABS); }
void CalcFrame::factPress(wxCommandEvent&) { unaryHandler(OP_FACT); }

// ----------------------------------------------------------------------------
// number entry
// ----------------------------------------------------------------------------

// Appends to the entry unless it already holds as many characters as typing allows.
void CalcFrame::appendToEntry(const wxString& text)
{
    if (display->GetLastPosition() < kEntryMaxLength)
        display->AppendText(text);
}

// Adds one digit; a shown result, a lone "0" or the "0" of "-0" is replaced instead.
void CalcFrame::numberPress(const char* digit)
{
    if (display->GetRange(0, 2) == "-0" && display->GetLastPosition() == 2)
        display->SetValue("-");

    if (showingResult && currentOperation == OP_NONE) {
        clearHandler();
        display->SetValue(digit);
        showingResult = false;
    } else if (showingResult) {
        // An operation is pending: memory keeps its first operand.
        display->SetValue(digit);
        showingResult = false;
    } else if (display->GetValue() == "0") {
        display->SetValue(digit);
    } else {
        appendToEntry(digit);
    }
}

// Full clear: the display, the pending operation, memory and the result mark.
void CalcFrame::clearHandler()
{
    display->SetValue("0");
    currentOperation = OP_NONE;
    memory = 0.0;
    showingResult = false;
}

// Clears the display text alone.
void CalcFrame::softClear() { display->SetValue("0"); }

// Toggles the leading minus of the entry; over a result it starts a new entry "-0".
void CalcFrame::SignChangeHandler()
{
    const long length = display->GetLastPosition();
    if (showingResult && currentOperation == OP_NONE) {
        clearHandler();
    } else if (showingResult) {
        softClear();
        showingResult = false;
    }

    // Only reached with "-" in front when nothing was cleared, so length is still current.
    if (display->GetRange(0, 1) == "-")
        display->SetValue(display->GetRange(1, length));
    else
        display->SetValue("-" + display->GetValue());
}

// Adds the decimal point unless the text already has one; a shown result stays a result.
void CalcFrame::decHandler()
{
    infHandle();
    if (!isDisplayingDecimal())
        appendToEntry(".");
}

// Removes the last character; a one-character text becomes "0" and a result clears all.
void CalcFrame::ceHandler()
{
    infHandle();
    if (showingResult) {
        clearHandler();
        return;
    }
    const long length = display->GetLastPosition();
    if (length == 1)
        display->SetValue("0");
    else if (length > 1)
        display->Remove(length - 1, length);
}

bool CalcFrame::isDisplayingDecimal() { return display->GetValue().Contains("."); }

// Clears the calculator fully when an infinite result is shown.
void CalcFrame::infHandle()
{
    if (isInf())
        clearHandler();
}

bool CalcFrame::isInf() { return display->GetValue() == "inf" || display->GetValue() == "-inf"; }

// ----------------------------------------------------------------------------
// evaluation
// ----------------------------------------------------------------------------

// Completes the pending operation, shows its result and leaves nothing pending.
void CalcFrame::equHandler()
{
    operationHandler(currentOperation);
    displayResult();
    currentOperation = OP_NONE;
}

// A two-operand key: completes the pending operation, then waits for its own second operand.
void CalcFrame::buttonOpHandler(Operation_t op)
{
    infHandle();
    equHandler();
    currentOperation = op;
}

// A one-operand key: completes the pending operation, then applies itself to the shown result.
void CalcFrame::unaryHandler(Operation_t op)
{
    infHandle();
    equHandler();
    currentOperation = op;
    equHandler();
}

// Computes op with memory first and the displayed number second; the result becomes memory.
// A failed operation is not reported: its +0 value is what the display then shows.
void CalcFrame::operationHandler(Operation_t op)
{
    if (op == OP_NONE) {
        storeNumber();
        return;
    }
    const long double number = getNum();
    const long double first = memory;
    calc_result_t result{CALC_OK, first};
    switch (op) {
    case OP_ADD: result = calc_add(first, number); break;
    case OP_SUB: result = calc_sub(first, number); break;
    case OP_MUL: result = calc_mul(first, number); break;
    case OP_DIV: result = calc_div(first, number); break;
    case OP_POW: result = calc_m_pow(first, number); break;
    case OP_ROOT: result = calc_root(first, number); break;
    case OP_ABS: result = calc_m_abs(number); break;
    case OP_FACT: result = calc_fact(number); break;
    case OP_NONE: break;
    }
    memory = static_cast<double>(result.value);
}

// Takes the displayed number over into memory; a text that holds no number leaves it as is.
void CalcFrame::storeNumber()
{
    double number = 0.0;
    if (display->GetValue().ToDouble(&number))
        memory = number;
}

// The displayed number; a text that holds no number ("-", ".", the empty text) counts as 0.
long double CalcFrame::getNum()
{
    double number = 0.0;
    if (!display->GetValue().ToDouble(&number))
        number = 0.0;
    return number;
}

// Shows memory in fixed notation with the decimals getDoubleFormat asks for, whole.
void CalcFrame::displayResult()
{
    const int decimals = getDoubleFormat(memory);
    const wxString format = "%." + wxString::Format("%d", decimals) + "lf";
    showingResult = true;
    display->SetValue(wxString::Format(format, memory));
}

int getDoubleFormat(long double x)
{
    if (x >= 1 || x <= -1 || x == 0)
        return 4;
    // NaN fails every comparison and leaves the loop at once, with 4 decimals.
    int multiplications = 0;
    for (long double a = x; a < 1 && a > -1; a *= 10)
        ++multiplications;
    return multiplications + 4;
}

// ----------------------------------------------------------------------------
// keyboard
// ----------------------------------------------------------------------------

// Every key-down ends here, recognised or not: the key never reaches the focused control,
// so Enter or Space on a button does not click it. What the key does is worked out as it is
// pressed (translateKey); while a paste waits it waits behind it, as what it does. The one
// exception is a key the window system gives the window itself (Alt+F4 closes it, Alt+Space
// opens its window menu): that goes on, at once, to the system's default handling, which hands
// it to the window.
void CalcFrame::keyHandler(wxKeyEvent& event)
{
    const KeyCommand command = translateKey(event);
    if (command.kind == KeyCommand::System) {
        event.Skip();
        return;
    }
    if (!paste.keeps(command))
        keyCommand(command);
}

// Tab and Shift+Tab move the focus here too, since neither toolkit port does it for this window:
// GTK moves the focus only for a Tab that no handler took, and Windows only inside a window
// marked as a parent of controls, which a frame never is.
void CalcFrame::keyCommand(const KeyCommand& command)
{
    switch (command.kind) {
    case KeyCommand::Digit:
        numberPress(wxString::Format("%c", command.digit).mb_str(wxConvLibc));
        break;
    case KeyCommand::Multiply: buttonOpHandler(OP_MUL); break;
    case KeyCommand::Add: buttonOpHandler(OP_ADD); break;
    case KeyCommand::Subtract: buttonOpHandler(OP_SUB); break;
    case KeyCommand::Point: decHandler(); break;
    case KeyCommand::Divide: buttonOpHandler(OP_DIV); break;
    case KeyCommand::Backspace: ceHandler(); break;
    case KeyCommand::Equals: equHandler(); break;
    case KeyCommand::Copy: copyHandler(); break;
    case KeyCommand::Paste: pasteHandler(); break;
    case KeyCommand::FocusNext: moveFocus(true); break;
    case KeyCommand::FocusPrevious: moveFocus(false); break;
    case KeyCommand::System:
    case KeyCommand::None: break;
    }
}

// Gives the focus to the next control after the focused one, or the one before it, in creation
// order (the display, then the buttons), wrapping round at either end.
void CalcFrame::moveFocus(bool forward)
{
    const wxWindowList& children = GetChildren();
    const std::vector<wxWindow*> order(children.begin(), children.end());
    const size_t count = order.size();
    const auto focused = std::find(order.begin(), order.end(), FindFocus());
    // With no control focused, forward starts at the first and backward at the last.
    const size_t from = focused != order.end() ? focused - order.begin() : forward ? count - 1 : 0;
    for (size_t step = 1; step <= count; ++step) {
        wxWindow* next = order[(from + (forward ? step : count - step)) % count];
        if (next->CanAcceptFocus()) {
            next->SetFocus();
            break;
        }
    }
    showFocusCues(this);
}

// ----------------------------------------------------------------------------
// clipboard
// ----------------------------------------------------------------------------

// Copies the part of the display the user selected, or else its whole text however long, as the
// user's locale writes the number; the calculator's state does not change.
void CalcFrame::copyHandler() { display->copyNumber(); }

// Enters the number on the clipboard as if it had been typed; a text that is not one number
// does nothing, as an unknown key does.
void CalcFrame::pasteHandler()
{
    paste.start([this](const std::optional<std::string>& text) { pasted(text); });
}

// The whole number replaces a shown result or the entry; a pending operation takes it as its
// second operand, and with none pending it starts afresh as a digit does.
void CalcFrame::pasted(const std::optional<std::string>& text)
{
    if (const std::optional<std::string> entry = text ? pastedNumber(*text, userNumberMarks())
                                                      : std::nullopt) {
        if (showingResult && currentOperation == OP_NONE)
            clearHandler();
        display->SetValue(*entry);
        showingResult = false;
    }
}
