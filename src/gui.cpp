#include "gui.h"

#include "calc_math.h"
#include "display.h"
#include "gui_native.h"
#include "pasted_number.h"

#include <wx/settings.h>
#include <wx/weakref.h>

#include <algorithm>
#include <vector>

// ----------------------------------------------------------------------------
// constants
// ----------------------------------------------------------------------------

namespace {

// Typing stops at this many characters; results are written whole, whatever their length.
constexpr long kEntryMaxLength = 30;

// The window's sizes are its sizes at 96 DPI, in the pixels of that DPI (the toolkit's DIPs); at
// another DPI each size, and each edge of a control, is scaled to it (see pixels and layOut).
constexpr int kLayoutDpi = 96;

// The window opens at its largest size and can shrink by 5 pixels each way. On Windows these
// are frame sizes; on GTK they are sizes of the content area (see limitContentArea).
const wxSize kMinSize(250, 350);
const wxSize kMaxSize(255, 355);

// The layout: the display fills the top of the window, less a margin of 5 around it (at most 300
// wide), 40 high. Below it, each button lies in a cell of the grid, 50x30 with a margin of 5
// around it, a cell 60 wide; the rows have a gap of 5 between them, so they are 45 apart. "="
// spans two rows, and covers the gap and the margins between them: 75 high.
constexpr int kMargin = 5;
constexpr int kDisplayMaxWidth = 300;
constexpr int kDisplayHeight = 40;
constexpr int kGridTop = kMargin + kDisplayHeight + kMargin;
constexpr int kColumnWidth = 60;
constexpr int kRowDistance = 45;
const wxSize kButtonSize(50, 30);
constexpr int kTallButtonHeight = 75;

// The display's name for screen readers.
const wchar_t kDisplayName[] = L"Displej";

// What a recognised key does besides typing a digit.
enum class KeyAction { Multiply, Add, Subtract, DecimalPoint, Divide, Backspace, Equals };

struct KeyBinding {
    wxUint32 rawCode;
    KeyAction action;
};

// The keys are those of a Windows keyboard, matched by their virtual-key codes there and by the
// same keys' codes elsewhere: the numeric keypad's digits and operators, Backspace, both Enter
// keys, and the digit keys of the main keyboard (mainKeyboardDigit in gui_native). Keypad digits
// are matched by their code first, so a keypad 7 types a 7 whatever the layout prints on it.
#if defined(__WXMSW__)
// Windows virtual-key codes. The keypad's decimal key is VK_DECIMAL whether the layout gives it
// a point or a comma.
constexpr wxUint32 kRawKeypad0 = 96;  // VK_NUMPAD0 .. VK_NUMPAD9 = 105
constexpr wxUint32 kRawKeypad9 = 105;
constexpr KeyBinding kKeyBindings[] = {
    {106, KeyAction::Multiply},      // VK_MULTIPLY
    {107, KeyAction::Add},           // VK_ADD (108, the keypad separator, does nothing)
    {109, KeyAction::Subtract},      // VK_SUBTRACT
    {110, KeyAction::DecimalPoint},  // VK_DECIMAL
    {111, KeyAction::Divide},        // VK_DIVIDE
    {8, KeyAction::Backspace},       // VK_BACK
    {13, KeyAction::Equals},         // VK_RETURN, main and keypad Enter alike
};
#elif defined(__WXGTK__)
// GDK key values of the same keys, with Num Lock on for the keypad. The keypad's decimal key
// sends KP_Decimal, or KP_Separator on layouts that write a decimal comma (German, Polish,
// Hungarian, ...): both are its decimal point. Where it sends another value (a period on French
// bépo, U+066B on Arabic) it is found by its hardware code (isKeypadDecimal in gui_native).
constexpr wxUint32 kRawKeypad0 = 0xffb0;  // GDK_KEY_KP_0 .. GDK_KEY_KP_9 = 0xffb9
constexpr wxUint32 kRawKeypad9 = 0xffb9;
constexpr KeyBinding kKeyBindings[] = {
    {0xffaa, KeyAction::Multiply},      // GDK_KEY_KP_Multiply
    {0xffab, KeyAction::Add},           // GDK_KEY_KP_Add
    {0xffad, KeyAction::Subtract},      // GDK_KEY_KP_Subtract
    {0xffae, KeyAction::DecimalPoint},  // GDK_KEY_KP_Decimal
    {0xffac, KeyAction::DecimalPoint},  // GDK_KEY_KP_Separator
    {0xffaf, KeyAction::Divide},        // GDK_KEY_KP_Divide
    {0xff08, KeyAction::Backspace},     // GDK_KEY_BackSpace
    {0xff0d, KeyAction::Equals},        // GDK_KEY_Return
    {0xff8d, KeyAction::Equals},        // GDK_KEY_KP_Enter
};

#else
#error "no key table for this toolkit port"
#endif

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
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, kMaxSize,
              wxDEFAULT_FRAME_STYLE | wxTAB_TRAVERSAL),
      // The DPI the toolkit converts the window's sizes to: on GTK, which scales the window
      // itself, 96 whatever the screen's.
      layoutDpi(FromDIP(kLayoutDpi))
{
#ifdef __WXGTK__
    // Asking for the content size, not the frame size, also keeps the toolkit from shrinking
    // the content to make room for decorations it learns of once the window is shown. The
    // toolkit also pins the content widget to that size until it is next idle, by when the window
    // has been drawn, and lifting the pin then draws all of it again; the limits hold the size
    // here, so the pin is lifted at once.
    limitContentArea();
    SetClientSize(kMaxSize);
    releaseContentSize(m_wxwindow);
    Bind(wxEVT_SIZE, &CalcFrame::followDecorations, this);
#else
    limitFrameSize();
    SetSize(pixels(kMaxSize));
    // A dialog's face: the toolkit paints a frame in the colour of an application's workspace,
    // the grey behind the documents of a program that has several, unless it is told another.
    // The calculator's frame takes the system's colour of dialogs and of buttons' faces.
    SetOwnBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    Bind(wxEVT_SYS_COLOUR_CHANGED, &CalcFrame::systemColoursChanged, this);
#endif

    display = new NumberDisplay(this, kDisplayName);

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
    // Czech with its diacritics, as a Czech voice must read them; wide literals reach the
    // toolkit as they are written here, whatever the locale's encoding.
    static const struct {
        wxButton* CalcFrame::*field;
        const wchar_t* label;
        const wchar_t* spokenName;
        int id;
        int row, column, rowSpan;
        wxToolTip* CalcFrame::*tooltip;
    } buttons[] = {
        {&CalcFrame::buttonEqu, L"=", L"Rovná se", ID_EQU, 4, 3, 2, &CalcFrame::tipEqu},
        {&CalcFrame::buttonClear, L"CLR", L"Vymazat vše", ID_CLEAR, 0, 2, 1, &CalcFrame::tipClear},
        {&CalcFrame::buttonCe, L"\u232B", L"Smazat číslici", ID_CE, 0, 3, 1, &CalcFrame::tipCe},
        {&CalcFrame::buttonAbs, L"|X|", L"Absolutní hodnota", ID_ABS, 0, 0, 1, &CalcFrame::tipAbs},
        {&CalcFrame::buttonSqr, L"\u221A", L"Odmocnina", ID_SQR, 1, 0, 1, &CalcFrame::tipSqr},
        {&CalcFrame::buttonPow, L"^", L"Mocnina", ID_POW, 1, 1, 1, &CalcFrame::tipPow},
        {&CalcFrame::buttonDiv, L"/", L"Děleno", ID_DIV, 1, 2, 1, &CalcFrame::tipDiv},
        {&CalcFrame::buttonMul, L"*", L"Krát", ID_MUL, 1, 3, 1, &CalcFrame::tipMul},
        {&CalcFrame::buttonFact, L"X!", L"Faktoriál", ID_FACT, 0, 1, 1, &CalcFrame::tipFact},
        {&CalcFrame::button7, L"7", nullptr, ID_NUM7, 2, 0, 1, &CalcFrame::tip7},
        {&CalcFrame::button8, L"8", nullptr, ID_NUM8, 2, 1, 1, &CalcFrame::tip8},
        {&CalcFrame::button9, L"9", nullptr, ID_NUM9, 2, 2, 1, &CalcFrame::tip9},
        {&CalcFrame::buttonAdd, L"+", L"Plus", ID_ADD, 3, 3, 1, &CalcFrame::tipAdd},
        {&CalcFrame::button4, L"4", nullptr, ID_NUM4, 3, 0, 1, &CalcFrame::tip4},
        {&CalcFrame::button5, L"5", nullptr, ID_NUM5, 3, 1, 1, &CalcFrame::tip5},
        {&CalcFrame::button6, L"6", nullptr, ID_NUM6, 3, 2, 1, &CalcFrame::tip6},
        {&CalcFrame::buttonSub, L"-", L"Minus", ID_SUB, 2, 3, 1, &CalcFrame::tipSub},
        {&CalcFrame::button1, L"1", nullptr, ID_NUM1, 4, 0, 1, &CalcFrame::tip1},
        {&CalcFrame::button2, L"2", nullptr, ID_NUM2, 4, 1, 1, &CalcFrame::tip2},
        {&CalcFrame::button3, L"3", nullptr, ID_NUM3, 4, 2, 1, &CalcFrame::tip3},
        {&CalcFrame::buttonSgn, L"+/-", L"Změna znaménka", ID_SGN, 5, 0, 1, &CalcFrame::tipSgn},
        {&CalcFrame::button0, L"0", nullptr, ID_NUM0, 5, 1, 1, &CalcFrame::tip0},
        {&CalcFrame::buttonDec, L".", L"Desetinná tečka", ID_DEC, 5, 2, 1, &CalcFrame::tipDec},
    };
    for (const auto& entry : buttons) {
        const wxRect place(kMargin + kColumnWidth * entry.column,
                           kGridTop + kMargin + kRowDistance * entry.row, kButtonSize.x,
                           entry.rowSpan == 2 ? kTallButtonHeight : kButtonSize.y);
        wxButton* button = new wxButton(this, entry.id, entry.label, wxDefaultPosition,
                                        pixels(place.GetSize()), 0);
        this->*entry.field = button;
        buttonPlaces.emplace_back(button, place);
        button->Bind(wxEVT_KEY_DOWN, &CalcFrame::keyHandler, this);
        button->SetToolTip(this->*entry.tooltip);
        if (entry.spokenName != nullptr)
            setAccessibleName(button, entry.spokenName);
        giveLabelGlyphs(button);
    }

    memory = 0.0;
    currentOperation = OP_NONE;
    showingResult = false;

    Bind(wxEVT_KEY_DOWN, &CalcFrame::keyHandler, this);
    display->Bind(wxEVT_KEY_DOWN, &CalcFrame::keyHandler, this);

    layOut();
    Bind(wxEVT_SIZE, &CalcFrame::resized, this);
    Bind(wxEVT_DPI_CHANGED, &CalcFrame::dpiChanged, this);
    followDpiChanges(this);
    display->startFitting();
    Centre(wxBOTH);
    // The focus starts on the display, whose name and number a screen reader reads first.
    focusFirst(this, display);
}

CalcFrame::~CalcFrame() = default;

// ----------------------------------------------------------------------------
// layout
// ----------------------------------------------------------------------------

// A length of the layout, in pixels at the window's DPI: rounded to the nearest, halves up, as the
// toolkit's DIP conversion rounds.
int CalcFrame::pixels(int length) const
{
    return (length * layoutDpi + kLayoutDpi / 2) / kLayoutDpi;
}

wxSize CalcFrame::pixels(const wxSize& size) const
{
    return wxSize(pixels(size.x), pixels(size.y));
}

// Places the display and the buttons, each edge scaled from 96 DPI on its own and rounded, so
// that every control and every space between them stays within a pixel of its size at 96 DPI
// times the scale. (Sizes scaled and rounded one by one, a margin of 5 becoming 8 at 150 %, would
// add up down the six rows and put the last one pixels away from its place.) The display takes
// the width of the window less its margins.
void CalcFrame::layOut()
{
    const int right = std::min(pixels(kMargin + kDisplayMaxWidth),
                               GetClientSize().x - pixels(kMargin));
    display->SetSize(pixels(kMargin), pixels(kMargin), right - pixels(kMargin),
                     pixels(kMargin + kDisplayHeight) - pixels(kMargin));
    for (const auto& [button, place] : buttonPlaces) {
        const int left = pixels(place.x), top = pixels(place.y);
        button->SetSize(left, top, pixels(place.x + place.width) - left,
                        pixels(place.y + place.height) - top);
    }
}

void CalcFrame::resized(wxSizeEvent& event)
{
    event.Skip();
    layOut();
}

// A move to a monitor of another DPI (on Windows; see followDpiChanges). Every control has its
// font for the new DPI by now, and the frame takes the size the system asks for once this
// returns; the limits and the layout are scaled anew from their sizes at 96 DPI.
void CalcFrame::dpiChanged(wxDPIChangedEvent& event)
{
    event.Skip();
    layoutDpi = event.GetNewDPI().y;
#ifndef __WXGTK__
    limitFrameSize();
#endif
    layOut();
}

#ifndef __WXGTK__
void CalcFrame::limitFrameSize() { SetSizeHints(pixels(kMinSize), pixels(kMaxSize)); }

// The frame follows the system's colours.
void CalcFrame::systemColoursChanged(wxSysColourChangedEvent& event)
{
    event.Skip();  // the toolkit tells the controls too
    SetOwnBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    Refresh();
}
#endif

#ifdef __WXGTK__
// The toolkit takes a frame's sizes as outer sizes and hands GTK the size it believes is left
// once the decorations are subtracted, as Windows counts them. GTK sizes are content sizes,
// and the decorations are known only once the window is on screen: a window manager's frame
// under X11, or on Wayland the title bar GTK draws itself inside an invisible shadow, which the
// toolkit counts too. Limits that are outer sizes would cut the window's content by as much as
// that; here they are the content area's, the decorations the toolkit knows of added.
void CalcFrame::limitContentArea()
{
    decorations = GetSize() - GetClientSize();
    SetSizeHints(kMinSize + decorations, kMaxSize + decorations);
}

// Gives the limits again when the toolkit learns other decorations; the content keeps its size.
// They are given at once, before GTK fits the window to the old ones, and again once the event
// is handled: GTK may be laying the window out now, and limits set during that pass do not
// always reach an X11 window manager.
void CalcFrame::followDecorations(wxSizeEvent& event)
{
    event.Skip();  // the window is still laid out
    if (GetSize() - GetClientSize() != decorations) {
        limitContentArea();
        CallAfter(&CalcFrame::limitContentArea);
    }
}
#endif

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
// so Enter or Space on a button does not click it. Tab and Shift+Tab move the focus here too,
// since neither toolkit port does it for this window: GTK moves the focus only for a Tab that no
// handler took, and Windows only inside a window marked as a parent of controls, which a frame
// never is.
void CalcFrame::keyHandler(wxKeyEvent& event)
{
    if (pasting) {
        keysWhilePasting.push_back(event);
        return;
    }
    if (event.GetKeyCode() == WXK_TAB) {
        moveFocus(!event.ShiftDown());
        return;
    }

    const wxUint32 rawCode = event.GetRawKeyCode();
    if (rawCode >= kRawKeypad0 && rawCode <= kRawKeypad9) {
        const int digit = static_cast<int>(rawCode - kRawKeypad0);
        numberPress(wxString::Format("%d", digit).mb_str(wxConvLibc));
        return;
    }

    if (const char digit = mainKeyboardDigit(event)) {
        numberPress(wxString::Format("%c", digit).mb_str(wxConvLibc));
        return;
    }

    // The clipboard keys, tested after the digits so that a digit typed with Ctrl or Shift held
    // stays a digit: Ctrl+C and Ctrl+Insert copy, Ctrl+V and Shift+Insert paste, with no other
    // modifier (Ctrl+Alt is AltGr on Windows).
    if (const int modifiers = event.GetModifiers()) {
        const int keyCode = event.GetKeyCode();
        const bool insert = keyCode == WXK_INSERT || keyCode == WXK_NUMPAD_INSERT;
        if (modifiers == wxMOD_CONTROL && (keyCode == 'C' || insert)) {
            copyHandler();
            return;
        }
        if ((modifiers == wxMOD_CONTROL && keyCode == 'V') || (modifiers == wxMOD_SHIFT && insert)) {
            pasteHandler();
            return;
        }
    }

    for (const KeyBinding& binding : kKeyBindings) {
        if (binding.rawCode != rawCode)
            continue;
        switch (binding.action) {
        case KeyAction::Multiply: buttonOpHandler(OP_MUL); break;
        case KeyAction::Add: buttonOpHandler(OP_ADD); break;
        case KeyAction::Subtract: buttonOpHandler(OP_SUB); break;
        case KeyAction::DecimalPoint: decHandler(); break;
        case KeyAction::Divide: buttonOpHandler(OP_DIV); break;
        case KeyAction::Backspace: ceHandler(); break;
        case KeyAction::Equals: equHandler(); break;
        }
        return;
    }

    if (isKeypadDecimal(event))
        decHandler();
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

// Copies the part of the display the user selected, or else its whole text however long; the
// calculator's state does not change.
void CalcFrame::copyHandler()
{
    const wxString selected = display->GetStringSelection();
    setClipboardText(this, selected.empty() ? display->GetValue() : selected);
}

// Enters the number on the clipboard as if it had been typed; a text that is not one number
// does nothing, as an unknown key does.
void CalcFrame::pasteHandler()
{
    pasting = true;
    const wxWeakRef<CalcFrame> frame(this);
    requestClipboardText(this, [frame](const std::optional<std::string>& text) {
        if (frame)
            frame->pasted(text);
    });
}

// The whole number replaces a shown result or the entry; a pending operation takes it as its
// second operand, and with none pending it starts afresh as a digit does. The keys pressed while
// the clipboard was asked come after it.
void CalcFrame::pasted(const std::optional<std::string>& text)
{
    pasting = false;
    if (const std::optional<std::string> entry = text ? pastedNumber(*text, userNumberMarks())
                                                      : std::nullopt) {
        if (showingResult && currentOperation == OP_NONE)
            clearHandler();
        display->SetValue(*entry);
        showingResult = false;
    }
    while (!pasting && !keysWhilePasting.empty()) {
        wxKeyEvent key = keysWhilePasting.front();
        keysWhilePasting.pop_front();
        keyHandler(key);
    }
}
