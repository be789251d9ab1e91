// Tests of the real calculator window: built under the real toolkit, driven through its event
// routing (button clicks by id through the event table, key-down events through the bound
// windows, and a few real presses through the display server), read back from the display.
#include "calc_probe.h"
#include "display_native.h"
#include "gui.h"
#include "key_events.h"
#include "window_probe.h"

#include "yield_until.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#ifdef __WXMSW__
#include <wx/msw/wrapwin.h>
#endif
#ifdef __WXGTK__
#include <gtk/gtk.h>
#include <langinfo.h>
#endif

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// Failures print display texts as text.
void PrintTo(const wxString& text, std::ostream* out)
{
    *out << '"' << text.utf8_str().data() << '"';
}
void PrintTo(const wxSize& size, std::ostream* out) { *out << size.x << "x" << size.y; }

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

class CalcFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = openWindow();
        ASSERT_NE(nullptr, frame) << "the window was never shown";
    }
    void TearDown() override
    {
        delete frame;
        wxYield();
    }

    wxString shown() const { return frame->display->GetValue(); }
    wxWindow* button(int id) const { return frame->FindWindow(id); }

    void click(int id) { EXPECT_TRUE(clickButton(frame, id)) << "no button with id " << id; }

    // Clicks the keys of a script ("1 2 + 3 =") and returns the display after each key.
    wxString run(const wxString& keys)
    {
        wxString texts;
        const wxString unknown = clickScript(frame, keys, [&](const wxString&) {
            texts += (texts.empty() ? "" : " | ") + shown();
        });
        EXPECT_EQ("", unknown) << "no key named " << unknown;
        return texts;
    }

    void setState(const wxString& text, bool result, Operation_t op, double memory)
    {
        frame->display->SetValue(text);
        frame->showingResult = result;
        frame->currentOperation = op;
        frame->memory = memory;
    }

    void expectState(bool result, Operation_t op, double memory)
    {
        EXPECT_EQ(result, frame->showingResult);
        EXPECT_EQ(op, frame->currentOperation);
        EXPECT_EQ(memory, frame->memory);
    }

    Probe* frame = nullptr;
};

// ---------------------------------------------------------------------------------------------
// the window

// The window's title is the real program's, which tests/calc_test.sh finds the window by.
TEST_F(CalcFrameTest, StartState)
{
    EXPECT_EQ("0", shown());
    expectState(false, OP_NONE, 0.0);
    EXPECT_FALSE(std::signbit(frame->memory));
    EXPECT_EQ(20, frame->display->GetFont().GetPointSize());
    EXPECT_TRUE(frame->display->HasFlag(wxTE_RIGHT));
    EXPECT_FALSE(frame->display->IsEditable());
}

// The window's make-up and size. tests/desktop.sh runs these on Wayland compositors and under an
// X11 window manager too, where the decorations become known only after the window is shown.
class WindowTest : public CalcFrameTest {
protected:
    void SetUp() override
    {
        CalcFrameTest::SetUp();
        if (std::getenv("CALQUO_DESKTOP")) {
            ASSERT_TRUE(yieldUntil([&] { return frame->GetSize() != frame->GetClientSize(); }))
                << "the toolkit never learnt the decorations of " << std::getenv("CALQUO_DESKTOP");
        }
    }

    // The window's size as the limits of 250x350 to 255x355 count it: on Windows the frame's
    // size, on GTK the content area's, as GTK sizes are.
    wxSize limitedSize() const
    {
#ifdef __WXMSW__
        return frame->GetSize();
#else
        return frame->GetClientSize();
#endif
    }

    // Asks for a size, waits until the window has taken it and returns what it has.
    wxSize resizeTo(const wxSize& asked, const wxSize& expected)
    {
#ifdef __WXMSW__
        frame->SetSize(asked);
#else
        frame->SetClientSize(asked);
#endif
        yieldUntil([&] { return limitedSize() == expected; });
        return limitedSize();
    }

    // The display and every button lie inside the content area, and "=" fills rows 4 and 5 of
    // the last column, flush with the buttons beside it.
    void expectLayoutFits()
    {
        const wxRect client(wxPoint(0, 0), frame->GetClientSize());
        for (wxWindow* child : frame->GetChildren()) {
            SCOPED_TRACE(child->GetLabel());
            EXPECT_TRUE(client.Contains(child->GetRect()))
                << "client " << client.width << "x" << client.height;
        }
        const wxRect equals = button(ID_EQU)->GetRect();
        EXPECT_EQ(button(ID_NUM3)->GetRect().GetTop(), equals.GetTop());
        EXPECT_EQ(button(ID_DEC)->GetRect().GetBottom(), equals.GetBottom());
        EXPECT_EQ(button(ID_ADD)->GetRect().GetLeft(), equals.GetLeft());
    }
};

TEST_F(WindowTest, ButtonsLabelsPositionsAndTooltips)
{
    const struct {
        int id;
        const wchar_t* label;
        int row, column, rowSpan;
        const char* tooltip;
    } kButtons[] = {
        {ID_ABS, L"|X|", 0, 0, 1, "Zobrazi absolutni hodnotu prave zobrazeneho cisla."},
        {ID_FACT, L"X!", 0, 1, 1,
         "Vypocita faktorial prave zobrazeneho cisla. Zaporne cislo zobrazi 0."},
        {ID_CLEAR, L"CLR", 0, 2, 1, "Vymaze displej a pamet kalkulacky."},
        {ID_CE, L"\u232B", 0, 3, 1,
         "Odstrani posledni cislici z displeje. Vymaze provede CLR pokud prave zobrazuje "
         "vysledek."},
        {ID_SQR, L"\u221A", 1, 0, 1,
         "Odmocni prave zobrazene cislo nasledujicim cislem. Zaporna odmocnina zobrazi 0."},
        {ID_POW, L"^", 1, 1, 1, "Umocni prave zobrazene cislo na nasledujici cislo."},
        {ID_DIV, L"/", 1, 2, 1,
         "Vydeli prave zobrazene cislo, nasledujicim cislem. Deleni nulou zobrazi 0."},
        {ID_MUL, L"*", 1, 3, 1, "Vynasobi prave zobrazene a nasledujici cislo."},
        {ID_NUM7, L"7", 2, 0, 1, "Prida cislo 7."},
        {ID_NUM8, L"8", 2, 1, 1, "Prida cislo 8."},
        {ID_NUM9, L"9", 2, 2, 1, "Prida cislo 9."},
        {ID_SUB, L"-", 2, 3, 1, "Odecte prave zobrazene a nasledujici cislo."},
        {ID_NUM4, L"4", 3, 0, 1, "Prida cislo 4."},
        {ID_NUM5, L"5", 3, 1, 1, "Prida cislo 5."},
        {ID_NUM6, L"6", 3, 2, 1, "Prida cislo 6."},
        {ID_ADD, L"+", 3, 3, 1, "Secte prave zobrazene a nasledujici cislo."},
        {ID_NUM1, L"1", 4, 0, 1, "Prida cislo 1."},
        {ID_NUM2, L"2", 4, 1, 1, "Prida cislo 2."},
        {ID_NUM3, L"3", 4, 2, 1, "Prida cislo 3."},
        {ID_EQU, L"=", 4, 3, 2, "Zobrazi vysledek."},
        {ID_SGN, L"+/-", 5, 0, 1,
         "Zmeni znamenko zobrazeneho cislo. Nastavi displej na -0 pokud zobrazuje vysledek."},
        {ID_NUM0, L"0", 5, 1, 1, "Prida cislo 0."},
        {ID_DEC, L".", 5, 2, 1, "Prida desetinnou tecku za cislo, pokud ji cislo jeste nema."},
    };
    // Ids form one run 2..24 and every button is a child of the frame itself, after the display.
    const wxWindowList& children = frame->GetChildren();
    ASSERT_EQ(24u, children.size());
    EXPECT_EQ(frame->display, children.front());
    EXPECT_EQ(nullptr, frame->FindWindow(1));

    // Rows and columns are read back from the laid-out rectangles: every cell is 60 wide
    // and 45 apart vertically (a 30-pixel button, borders of 5 and a gap of 5).
    const wxPoint origin = button(ID_ABS)->GetPosition();
    for (const auto& b : kButtons) {
        SCOPED_TRACE(wxString(b.label));
        wxWindow* w = button(b.id);
        ASSERT_NE(nullptr, w);
        EXPECT_EQ(frame, w->GetParent());
        EXPECT_EQ(wxString(b.label), w->GetLabel());
        ASSERT_NE(nullptr, w->GetToolTip());
        EXPECT_EQ(wxString(b.tooltip), w->GetToolTip()->GetTip());
        const wxRect r = w->GetRect();
        EXPECT_EQ(origin.x + 60 * b.column, r.x);
        EXPECT_EQ(origin.y + 45 * b.row, r.y);
        EXPECT_EQ(wxSize(50, b.rowSpan == 2 ? 75 : 30), r.GetSize());
    }
}

#ifdef __WXMSW__
// Windows sends a top-level window WM_SETTINGCHANGE for every setting of the system: the window
// and its display are told of the text settings only when those they follow change, and once
// for each change, however many of the messages come with it. The text size is changed as
// Windows' setting writes it, and put back.
TEST_F(WindowTest, FollowsTheTextSettingsAlone)
{
    struct : wxEventFilter {
        int FilterEvent(wxEvent& event) override
        {
            if (event.GetEventType() == EVT_TEXT_SETTINGS_CHANGED)
                ++told[event.GetEventObject()];
            return Event_Skip;
        }
        std::map<wxObject*, int> told;
    } changes;
    wxEvtHandler::AddFilter(&changes);
    const HWND top = frame->GetHWND();
    const auto settingsChanged = [&](WPARAM setting, const wchar_t* area) {
        SendMessageW(top, WM_SETTINGCHANGE, setting, reinterpret_cast<LPARAM>(area));
    };
    for (const wchar_t* area : {L"Environment", L"Policy", L"TraySettings", L"intl"})
        settingsChanged(0, area);
    settingsChanged(SPI_SETNONCLIENTMETRICS, nullptr);
    wxYield();
    EXPECT_TRUE(changes.told.empty()) << "told of settings it does not follow";

    const wchar_t* const key = L"Software\\Microsoft\\Accessibility";
    DWORD before = 0, size = sizeof before;
    const bool had = RegGetValueW(HKEY_CURRENT_USER, key, L"TextScaleFactor", RRF_RT_REG_DWORD,
                                  nullptr, &before, &size) == ERROR_SUCCESS;
    const auto setTextSize = [&](DWORD percent) {
        ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_CURRENT_USER, key, L"TextScaleFactor",
                                                 REG_DWORD, &percent, sizeof percent));
    };
    setTextSize(had && before == 125 ? 150 : 125);
    for (int i = 0; i < 3; ++i)
        settingsChanged(SPI_SETNONCLIENTMETRICS, nullptr);
    yieldUntil([&] { return changes.told.size() == 2; });
    wxYield();
    EXPECT_EQ(1, changes.told[frame]) << "the window";
    EXPECT_EQ(1, changes.told[frame->display]) << "the display";

    if (had)
        setTextSize(before);
    else
        RegDeleteKeyValueW(HKEY_CURRENT_USER, key, L"TextScaleFactor");
    settingsChanged(SPI_SETNONCLIENTMETRICS, nullptr);
    yieldUntil([&] { return changes.told[frame] == 2; });
    wxEvtHandler::RemoveFilter(&changes);
}
#endif

TEST_F(WindowTest, OpensAtItsLargestSize)
{
    EXPECT_EQ(wxSize(255, 355), limitedSize());
    expectLayoutFits();
}

TEST_F(WindowTest, StaysWithinItsLimits)
{
    const struct {
        wxSize asked, expected;
    } kSizes[] = {
        {{100, 100}, {250, 350}},
        {{400, 500}, {255, 355}},
        {{252, 1000}, {252, 355}},
        {{1, 352}, {250, 352}},
    };
    for (const auto& size : kSizes) {
        SCOPED_TRACE(wxString::Format("asked %dx%d", size.asked.x, size.asked.y));
        EXPECT_EQ(size.expected, resizeTo(size.asked, size.expected));
        expectLayoutFits();
    }
}

// ---------------------------------------------------------------------------------------------
// the display's font

// Whether the platform has laid the control out at the size the toolkit gave it.
bool laidOutAtItsSize(wxWindow* control)
{
#ifdef __WXGTK__
    return gtk_widget_get_allocated_width(control->GetHandle()) == control->GetSize().x;
#else
    (void)control;  // Windows sizes the control's window at once
    return true;
#endif
}

class DisplayFontTest : public WindowTest {
protected:
    // Waits until the platform draws the display in the font the program gave it (GTK restyles
    // the control when it next lays the window out), at the size the toolkit gave it (on
    // Wayland GTK lays a resized window out only at its next frame), and returns what it draws.
    // The display takes its new font at once: no size in between is ever drawn.
    DrawnText drawn()
    {
        const int points = frame->display->GetFont().GetPointSize();
        bool between = false;
        EXPECT_TRUE(yieldUntil([&] {
            const int drawnPoints = drawnText(frame->display).points;
            between = between || drawnPoints < 0;
            return drawnPoints == points && laidOutAtItsSize(frame->display);
        })) << "the display is not drawn in the font of " << points << " points it was given";
        EXPECT_FALSE(between) << "the display eased into its font of " << points << " points";
        wxYield();
        return drawnText(frame->display);
    }

    // The whole text is drawn inside the display's text area, vertically centred, in the largest
    // font it fits in (one point larger it would not fit) or at the full 20 points; the text
    // stays whole and the display has no tooltip.
    void expectFitted(const wxString& text)
    {
        const DrawnText d = drawn();
        SCOPED_TRACE(wxString::Format("%d points, drawn %d wide in an area of %d", d.points,
                                      d.width, d.area));
        EXPECT_EQ(text, shown());
        EXPECT_LE(d.points, 20);
        EXPECT_LE(d.width, d.area);
        EXPECT_TRUE(d.points == 20 || d.widthOneLarger > d.area)
            << "one point larger, " << d.widthOneLarger << " wide, would fit too";
        EXPECT_GE(d.left, 0);
        EXPECT_LE(d.left + d.width, d.area);
        EXPECT_LE(std::abs(d.middleOffset), 1);
        EXPECT_EQ(nullptr, frame->display->GetToolTip());
    }

    // Too long for the smallest font, 8 points: the text is drawn from its start, where a
    // number's leading digits are, and its magnitude and whole text are in the tooltip.
    void expectShownFromItsStart(const wxString& text, const wxString& magnitude)
    {
        const DrawnText d = drawn();
        SCOPED_TRACE(wxString::Format("%d points, drawn %d wide in an area of %d", d.points,
                                      d.width, d.area));
        EXPECT_EQ(text, shown());
        EXPECT_EQ(8, d.points);
        EXPECT_GT(d.width, d.area);
        EXPECT_EQ(0, d.left);
        EXPECT_LE(std::abs(d.middleOffset), 1);
        const wxToolTip* tip = frame->display->GetToolTip();
        ASSERT_NE(nullptr, tip);
        // The magnitude first, then the text in lines short enough for any screen.
        const wxArrayString lines = wxSplit(tip->GetTip(), '\n', '\0');
        ASSERT_GE(lines.size(), 2u) << tip->GetTip();
        EXPECT_EQ(L"\u2248 " + magnitude, lines[0]);
        wxString rest;
        for (size_t i = 1; i < lines.size(); ++i) {
            EXPECT_LE(lines[i].length(), 50u) << lines[i];
            rest += lines[i];
        }
        EXPECT_EQ(text, rest);
    }
};

// From a short result to the longest (the smallest double, negated), at the window's largest and
// smallest size; the display and the buttons keep their places and sizes.
TEST_F(DisplayFontTest, FitsTheTextOrShowsItsStart)
{
    const struct {
        const char* label;
        const char* keys;
        size_t length;          // of the text the keys leave
        const char* magnitude;  // the tooltip's, for a text too long for the smallest font
    } kTexts[] = {
        {"a short result", "1 2 + 3 =", 7, nullptr},
        {"99999999 * 99999999", "9 9 9 9 9 9 9 9 * 9 9 9 9 9 9 9 9 =", 21, nullptr},
        {"20!", "2 0 X!", 24, nullptr},
        {"123456789 * 987654321 * 1000",
         "1 2 3 4 5 6 7 8 9 * 9 8 7 6 5 4 3 2 1 * 1 0 0 0 =", 26, nullptr},
        {"a 30-digit entry",
         "1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0", 30, nullptr},
        {"the 30-digit entry negative", "9 8 7 6 5 4 3 2 1 0 9 8 7 6 5 4 3 2 1 0 9 8 7 6 5 4 3 "
                                        "2 1 0 +/-", 31, nullptr},
        {"10^39, a double just below it", "1 0 ^ 3 9 =", 44, "1.0000e+39"},
        {"2^130", "2 ^ 1 3 0 =", 45, "1.3611e+39"},
        {"-2^-1074, the longest", "0 . 5 ^ 1 0 7 4 * 1 +/- =", 331, "-4.9407e-324"},
    };
    const wxRect displayRect = frame->display->GetRect();
    const wxRect equalsRect = button(ID_EQU)->GetRect();
    for (const wxSize& size : {wxSize(255, 355), wxSize(250, 350)}) {
        ASSERT_EQ(size, resizeTo(size, size));
        const wxRect displayAt = frame->display->GetRect();
        for (const auto& row : kTexts) {
            SCOPED_TRACE(wxString::Format("%s, window %dx%d", row.label, size.x, size.y));
            click(ID_CLEAR);
            run(row.keys);
            ASSERT_EQ(row.length, shown().length()) << shown();
            if (row.magnitude == nullptr)
                expectFitted(shown());
            else
                expectShownFromItsStart(shown(), row.magnitude);
            EXPECT_EQ(displayAt, frame->display->GetRect());
            expectLayoutFits();
        }
        click(ID_CLEAR);
        expectFitted("0");
    }
    EXPECT_EQ(displayRect.GetHeight(), frame->display->GetRect().GetHeight());
    EXPECT_EQ(equalsRect.GetPosition(), button(ID_EQU)->GetRect().GetPosition());
}

// The display narrows with the window: a text that only just fitted takes a smaller font, and the
// larger one again once the window is back at its full width.
TEST_F(DisplayFontTest, FollowsTheWindowsWidth)
{
    run("9 9 9 9 9 9 9 9 * 9 9 9 9 9 9 9 9 =");
    for (const wxSize& size : {wxSize(250, 350), wxSize(255, 355), wxSize(250, 350)}) {
        SCOPED_TRACE(wxString::Format("window %dx%d", size.x, size.y));
        ASSERT_EQ(size, resizeTo(size, size));
        expectFitted("9999999800000000.0000");
    }
}

// Backspace takes a 30-digit entry back digit by digit to 20 points; a short result or a sign
// change after a long result does the same at once.
TEST_F(DisplayFontTest, GrowsBackAsTheTextShortens)
{
    run("1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0");
    for (int length = 30; length > 1; --length) {
        SCOPED_TRACE(wxString::Format("%d digits", length));
        expectFitted(shown());
        click(ID_CE);
    }
    expectFitted("1");
    EXPECT_EQ(20, drawn().points);

    click(ID_CLEAR);
    run("2 ^ 1 3 0 =");
    expectShownFromItsStart(shown(), "1.3611e+39");
    run("- =");  // the result less itself
    expectFitted("0.0000");
    run("2 ^ 1 3 0 = +/-");
    expectFitted("-0");
}

// Every id reaches its own handler through the event table: each click below is told
// apart from every other by the text it leaves.
TEST_F(CalcFrameTest, EveryIdIsRoutedToItsHandler)
{
    const struct {
        const char* before;  // keys clicked first
        int id;
        const char* shown;
    } kRoutes[] = {
        {"1", ID_NUM0, "10"},       {"1", ID_NUM1, "11"},       {"1", ID_NUM2, "12"},
        {"1", ID_NUM3, "13"},       {"1", ID_NUM4, "14"},       {"1", ID_NUM5, "15"},
        {"1", ID_NUM6, "16"},       {"1", ID_NUM7, "17"},       {"1", ID_NUM8, "18"},
        {"1", ID_NUM9, "19"},       {"1", ID_DEC, "1."},        {"1 2", ID_CE, "1"},
        {"1", ID_SGN, "-1"},        {"1 2", ID_CLEAR, "0"},     {"6 + 2", ID_EQU, "8.0000"},
        {"6 + 2", ID_ADD, "8.0000"}, {"6 - 2", ID_SUB, "4.0000"}, {"6 * 2", ID_MUL, "12.0000"},
        {"6 / 2", ID_DIV, "3.0000"}, {"6 ^ 2", ID_POW, "36.0000"}, {"9", ID_SQR, "9.0000"},
        {"3 +/-", ID_ABS, "3.0000"}, {"4", ID_FACT, "24.0000"},
    };
    for (const auto& route : kRoutes) {
        SCOPED_TRACE(route.before + wxString(" then id ") + wxString::Format("%d", route.id));
        click(ID_CLEAR);
        run(route.before);
        click(route.id);
        EXPECT_EQ(route.shown, shown());
    }
    // The operator keys leave their own operation pending.
    const struct {
        int id;
        Operation_t op;
    } kPending[] = {{ID_ADD, OP_ADD}, {ID_SUB, OP_SUB}, {ID_MUL, OP_MUL},
                    {ID_DIV, OP_DIV}, {ID_POW, OP_POW}, {ID_SQR, OP_ROOT}};
    for (const auto& p : kPending) {
        click(ID_CLEAR);
        click(p.id);
        EXPECT_EQ(p.op, frame->currentOperation);
    }
}

// A real click through the display server reaches the same handler.
TEST_F(CalcFrameTest, RealMouseClick)
{
    frame->Raise();
    wxUIActionSimulator sim;
    for (int id : {ID_NUM4, ID_NUM2}) {
        wxWindow* target = button(id);
        sim.MouseMove(target->GetScreenRect().GetPosition() + wxSize(25, 15));
        ASSERT_TRUE(yieldUntil([&] { return target->GetScreenRect().Contains(wxGetMousePosition()); }))
            << "the pointer never reached the button with id " << id;
        wxYield();
        sim.MouseClick();
        const wxString before = shown();
        ASSERT_TRUE(yieldUntil([&] { return shown() != before; }))
            << "the click on id " << id << " did not arrive";
    }
    EXPECT_EQ("42", shown());
}

// ---------------------------------------------------------------------------------------------
// number entry

TEST_F(CalcFrameTest, EntryTable)
{
    const struct {
        const char* before;
        bool result;
        Operation_t op;
        double memory;
        const char* key;
        const char* after;
        bool resultAfter;
        Operation_t opAfter;
        double memoryAfter;
    } kRows[] = {
        // entry: the state stays as it is
        {"0", false, OP_NONE, 0, "7", "7", false, OP_NONE, 0},
        {"0", false, OP_NONE, 0, "0", "0", false, OP_NONE, 0},
        {"12", false, OP_ADD, 4, "3", "123", false, OP_ADD, 4},
        {"1.5", false, OP_NONE, 0, "2", "1.52", false, OP_NONE, 0},
        {"-0", false, OP_NONE, 0, "5", "-5", false, OP_NONE, 0},
        {"-0", false, OP_NONE, 0, "0", "-0", false, OP_NONE, 0},
        {"-0.", false, OP_NONE, 0, "5", "-0.5", false, OP_NONE, 0},
        {"-", false, OP_NONE, 0, "5", "-5", false, OP_NONE, 0},
        {"", false, OP_NONE, 0, "5", "5", false, OP_NONE, 0},
        {"0", false, OP_NONE, 0, ".", "0.", false, OP_NONE, 0},
        {"1.5", false, OP_NONE, 0, ".", "1.5", false, OP_NONE, 0},
        {"1.52", false, OP_NONE, 0, ".", "1.52", false, OP_NONE, 0},
        {"-", false, OP_NONE, 0, ".", "-.", false, OP_NONE, 0},
        {"", false, OP_NONE, 0, ".", ".", false, OP_NONE, 0},
        {"5", false, OP_NONE, 0, "+/-", "-5", false, OP_NONE, 0},
        {"-5", false, OP_NONE, 0, "+/-", "5", false, OP_NONE, 0},
        {"0", false, OP_NONE, 0, "+/-", "-0", false, OP_NONE, 0},
        {"-0", false, OP_NONE, 0, "+/-", "0", false, OP_NONE, 0},
        {"0.5", false, OP_NONE, 0, "+/-", "-0.5", false, OP_NONE, 0},
        {"-", false, OP_NONE, 0, "+/-", "", false, OP_NONE, 0},
        {"", false, OP_NONE, 0, "+/-", "-", false, OP_NONE, 0},
        {"123", false, OP_NONE, 0, "<-", "12", false, OP_NONE, 0},
        {"1.5", false, OP_NONE, 0, "<-", "1.", false, OP_NONE, 0},
        {"0.", false, OP_NONE, 0, "<-", "0", false, OP_NONE, 0},
        {"-5", false, OP_NONE, 0, "<-", "-", false, OP_NONE, 0},
        {"-0", false, OP_NONE, 0, "<-", "-", false, OP_NONE, 0},
        {"7", false, OP_NONE, 0, "<-", "0", false, OP_NONE, 0},
        {"-", false, OP_NONE, 0, "<-", "0", false, OP_NONE, 0},
        {".", false, OP_NONE, 0, "<-", "0", false, OP_NONE, 0},
        {"0", false, OP_NONE, 0, "<-", "0", false, OP_NONE, 0},
        {"", false, OP_NONE, 0, "<-", "", false, OP_NONE, 0},
        // a result shown: a digit or a sign starts anew, keeping a pending operation
        {"15.0000", true, OP_NONE, 15, "7", "7", false, OP_NONE, 0},
        {"12.0000", true, OP_ADD, 12, "7", "7", false, OP_ADD, 12},
        {"inf", true, OP_ADD, kInf, "7", "7", false, OP_ADD, kInf},
        {"inf", true, OP_NONE, kInf, "7", "7", false, OP_NONE, 0},
        {"-3.0000", true, OP_NONE, -3, "+/-", "-0", false, OP_NONE, 0},
        {"15.0000", true, OP_NONE, 15, "+/-", "-0", false, OP_NONE, 0},
        {"12.0000", true, OP_ADD, 12, "+/-", "-0", false, OP_ADD, 12},
        {"-inf", true, OP_MUL, -kInf, "+/-", "-0", false, OP_MUL, -kInf},
        // ... the point leaves it a result, or clears an infinity
        {"15.0000", true, OP_NONE, 15, ".", "15.0000", true, OP_NONE, 15},
        {"15.0000", true, OP_SUB, 15, ".", "15.0000", true, OP_SUB, 15},
        {"inf", true, OP_ADD, kInf, ".", "0.", false, OP_NONE, 0},
        {"-inf", true, OP_NONE, -kInf, ".", "0.", false, OP_NONE, 0},
        // ... backspace clears it fully
        {"12.0000", true, OP_NONE, 12, "<-", "0", false, OP_NONE, 0},
        {"12.0000", true, OP_ADD, 12, "<-", "0", false, OP_NONE, 0},
        {"inf", true, OP_ADD, kInf, "<-", "0", false, OP_NONE, 0},
        {"-inf", true, OP_NONE, -kInf, "<-", "0", false, OP_NONE, 0},
        // CLR, from anywhere
        {"123", false, OP_MUL, 7, "CLR", "0", false, OP_NONE, 0},
        {"inf", true, OP_ADD, kInf, "CLR", "0", false, OP_NONE, 0},
        {"", false, OP_NONE, 0, "CLR", "0", false, OP_NONE, 0},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(wxString::Format("\"%s\" then %s", row.before, row.key));
        setState(row.before, row.result, row.op, row.memory);
        click(buttonId(row.key));
        EXPECT_EQ(row.after, shown());
        expectState(row.resultAfter, row.opAfter, row.memoryAfter);
    }
}

TEST_F(CalcFrameTest, EntrySequences)
{
    const struct {
        const char* keys;
        const char* shown;
    } kSequences[] = {
        {"0 7", "0 | 7"},
        {"0 . 0", "0 | 0. | 0.0"},
        {"+/- 5", "-0 | -5"},
        {"+/- . 5", "-0 | -0. | -0.5"},
        {"1 . 5 . 2 .", "1 | 1. | 1.5 | 1.5 | 1.52 | 1.52"},
        {"5 +/- +/-", "5 | -5 | 5"},
        {"1 2 3 <- <- <-", "1 | 12 | 123 | 12 | 1 | 0"},
        {"5 +/- <- <-", "5 | -5 | - | 0"},
        {"5 +/- <- +/- +/- 5", "5 | -5 | - |  | - | -5"},
    };
    for (const auto& s : kSequences) {
        SCOPED_TRACE(s.keys);
        click(ID_CLEAR);
        EXPECT_EQ(s.shown, run(s.keys));
    }
}

// Typing stops at 30 characters; a result text is written and read back whole.
TEST_F(CalcFrameTest, EntryStopsAtThirtyCharacters)
{
    for (int i = 0; i < 35; ++i)
        click(ID_NUM9);
    EXPECT_EQ(wxString('9', 30), shown());
    click(ID_DEC);
    EXPECT_EQ(wxString('9', 30), shown());
    click(ID_SGN);
    EXPECT_EQ("-" + wxString('9', 30), shown());
    click(ID_CE);
    EXPECT_EQ("-" + wxString('9', 29), shown());

    click(ID_CLEAR);
    run("1 . 5");
    for (int i = 0; i < 30; ++i)
        click(ID_NUM1);
    EXPECT_EQ(30u, shown().length());
}

// ---------------------------------------------------------------------------------------------
// evaluation

TEST_F(CalcFrameTest, EvaluationSequences)
{
    const struct {
        const char* keys;
        const char* shown;
    } kSequences[] = {
        {"1 2 + 3 =", "1 | 12 | 12.0000 | 3 | 15.0000"},
        {"5 + 3 * 2 =", "5 | 5.0000 | 3 | 8.0000 | 2 | 16.0000"},
        {"2 ^ 1 0 =", "2 | 2.0000 | 1 | 10 | 1024.0000"},
        {"2 7 root 3 =", "2 | 27 | 27.0000 | 3 | 3.0000"},
        {"7 / 0 =", "7 | 7.0000 | 0 | 0.0000"},
        {"5 X!", "5 | 120.0000"},
        {"3 +/- |X|", "3 | -3 | 3.0000"},
        {"0 . 0 0 1 =", "0 | 0. | 0.0 | 0.00 | 0.001 | 0.0010000"},
        {"1 / 3 = =", "1 | 1.0000 | 3 | 0.33333 | 0.33333"},
        {"2 + 3 = + 4 =", "2 | 2.0000 | 3 | 5.0000 | 5.0000 | 4 | 9.0000"},
        {"5 + + 1 =", "5 | 5.0000 | 10.0000 | 1 | 11.0000"},
        {"5 + - 1 =", "5 | 5.0000 | 10.0000 | 1 | 9.0000"},
        {"5 + =", "5 | 5.0000 | 10.0000"},
        {"1 / 3 * 3 =", "1 | 1.0000 | 3 | 0.33333 | 3 | 1.0000"},
        {"1 / 3 = * 3 =", "1 | 1.0000 | 3 | 0.33333 | 0.33333 | 3 | 0.99999"},
        {"5 + 3 X!", "5 | 5.0000 | 3 | 40320.0000"},
        {"5 + X!", "5 | 5.0000 | 3628800.0000"},
        {"1 0 ^ 4 0 0 =", "1 | 10 | 10.0000 | 4 | 40 | 400 | inf"},
        {"1 0 ^ 4 0 0 = + 5 =", "1 | 10 | 10.0000 | 4 | 40 | 400 | inf | 0.0000 | 5 | 5.0000"},
        {"1 0 ^ 4 0 0 = =", "1 | 10 | 10.0000 | 4 | 40 | 400 | inf | inf"},
        {"1 0 ^ 4 0 0 = |X|", "1 | 10 | 10.0000 | 4 | 40 | 400 | inf | 0.0000"},
        {"1 0 ^ 4 0 0 = X!", "1 | 10 | 10.0000 | 4 | 40 | 400 | inf | 1.0000"},
        {"1 0 ^ 4 0 0 + 5 =", "1 | 10 | 10.0000 | 4 | 40 | 400 | inf | 5 | inf"},
        {"1 0 +/- ^ 4 0 1 =", "1 | 10 | -10 | -10.0000 | 4 | 40 | 401 | -inf"},
        {"0 * 5 +/- =", "0 | 0.0000 | 5 | -5 | -0.0000"},
        {"=", "0.0000"},
        {"5 =", "5 | 5.0000"},
        {"5 + 3 +/- <- =", "5 | 5.0000 | 3 | -3 | - | 5.0000"},
        {"5 + . =", "5 | 5.0000 | 5.0000 | 10.0000"},
        {"0 . 5 =", "0 | 0. | 0.5 | 0.50000"},
        {"1 +/- root 2 =", "1 | -1 | -1.0000 | 2 | 0.0000"},
        {"3 +/- X!", "3 | -3 | 0.0000"},
        {"1 6 root 0 =", "1 | 16 | 16.0000 | 0 | 0.0000"},
        {"2 1 X!", "2 | 21 | 51090942171709440000.0000"},
    };
    for (const auto& s : kSequences) {
        SCOPED_TRACE(s.keys);
        click(ID_CLEAR);
        EXPECT_EQ(s.shown, run(s.keys));
    }
}

// Results rounded to the 64-bit significand before the double memory keeps: the same digits on
// every machine, where a rounding to binary128 would show another last digit.
TEST_F(CalcFrameTest, ExtendedPrecisionDigits)
{
    const struct {
        const char* keys;
        const char* result;
    } kResults[] = {
        {"9 0 0 7 1 9 9 2 5 4 7 4 0 9 9 2 + 1 . 0 0 0 1 =", "9007199254740992.0000"},
        {"9 9 4 . 5 0 0 2 - 4 8 9 0 2 3 7 9 1 0 8 5 7 0 2 8 =", "-4890237910856034.0000"},
        {"5 2 2 9 9 6 6 8 2 4 1 1 7 8 9 * 7 7 3 3 1 8 =", "404442748449319813120.0000"},
    };
    for (const auto& r : kResults) {
        SCOPED_TRACE(r.keys);
        click(ID_CLEAR);
        run(r.keys);
        EXPECT_EQ(r.result, shown());
    }
}

// Where the value kept in memory is the point: what is carried on, and what is read back.
TEST_F(CalcFrameTest, MemoryAfterSequences)
{
    const struct {
        const char* keys;
        double memory;
        Operation_t op;
    } kCases[] = {
        {"1 2 + 3 =", 15, OP_NONE},
        {"7 / 0 =", 0, OP_NONE},
        {"5 X!", 120, OP_NONE},
        {"3 +/- |X|", 3, OP_NONE},
        {"1 / 3 =", 1.0 / 3.0, OP_NONE},
        {"1 / 3 = =", 0.33333, OP_NONE},
        {"0 . 9 9 9 9 9 9 9 9 9 =", 0.999999999, OP_NONE},
        {"0 . 9 9 9 9 9 9 9 9 9 = =", 1.0, OP_NONE},
        {"5 + +", 10, OP_ADD},
        {"5 + -", 10, OP_SUB},
        {"1 / 3 * 3 =", 1.0, OP_NONE},
        {"1 / 3 = * 3 =", 0.99999, OP_NONE},
        {"2 / 3 |X|", 0.66667, OP_NONE},
        {"1 0 ^ 4 0 0 =", kInf, OP_NONE},
        {"1 0 ^ 4 0 0 = +", 0, OP_ADD},
        {"1 0 ^ 4 0 0 +", kInf, OP_ADD},
        {"1 0 ^ 4 0 0 = 7", 0, OP_NONE},
        {"1 0 ^ 4 0 0 + 7", kInf, OP_ADD},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.keys);
        click(ID_CLEAR);
        run(c.keys);
        EXPECT_EQ(c.memory, frame->memory);
        EXPECT_EQ(c.op, frame->currentOperation);
    }
    // The display of 0.999999999 rounds to five decimals before it is read back.
    click(ID_CLEAR);
    EXPECT_EQ("0 | 0. | 0.9 | 0.99 | 0.999 | 0.9999 | 0.99999 | 0.999999 | 0.9999999 | "
              "0.99999999 | 0.999999999 | 1.00000 | 1.0000",
              run("0 . 9 9 9 9 9 9 9 9 9 = ="));
    // A negative zero keeps its sign.
    click(ID_CLEAR);
    run("0 * 5 +/- =");
    EXPECT_TRUE(std::signbit(frame->memory));
}

// inf - inf: "inf" is read back as a number, so the pending subtraction gives NaN, whose
// text no key mistakes for an infinity.
TEST_F(CalcFrameTest, NotANumberResult)
{
    run("1 0 ^ 4 0 0 - =");
    EXPECT_TRUE(std::isnan(frame->memory));
    const wxString nan = shown();
    EXPECT_TRUE(nan == "nan" || nan == "-nan") << nan;
    click(ID_ADD);  // not cleared as an infinity: reads back as NaN and goes on
    EXPECT_TRUE(std::isnan(frame->memory));
    EXPECT_EQ(OP_ADD, frame->currentOperation);

    click(ID_CLEAR);
    run("8 +/- ^ 0 . 5 =");
    EXPECT_TRUE(std::isnan(frame->memory));
    click(ID_DEC);  // a NaN text has no point: it gets one and stays a result
    EXPECT_TRUE(frame->showingResult);
    click(ID_NUM4);
    EXPECT_EQ("4", shown());
}

// The exact decimal digits of a double holding a whole number of at least 2^53, worked out
// by doubling its 53-bit mantissa digit by digit: no formatting routine is involved.
std::string exactDigits(double whole)
{
    int exponent = 0;
    auto mantissa = static_cast<unsigned long long>(std::ldexp(std::frexp(whole, &exponent), 53));
    std::vector<int> digits;  // least significant first
    for (; mantissa != 0; mantissa /= 10)
        digits.push_back(static_cast<int>(mantissa % 10));
    for (int doubling = 53; doubling < exponent; ++doubling) {
        int carry = 0;
        for (int& digit : digits) {
            digit = digit * 2 + carry;
            carry = digit / 10;
            digit %= 10;
        }
        if (carry != 0)
            digits.push_back(carry);
    }
    std::string text;
    for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit)
        text += static_cast<char>('0' + *digit);
    return text;
}

TEST_F(CalcFrameTest, LongResultsAreShownAndReadBackWhole)
{
    // All 301 digits of the double nearest 10^300 and four decimals, on every platform: a C
    // runtime that pads the digits beyond the 17th with zeros fails here.
    run("1 0 ^ 3 0 0 =");
    const wxString big = shown();
    EXPECT_EQ(1e300, frame->memory);
    EXPECT_EQ(wxString(exactDigits(1e300) + ".0000"), big);
    EXPECT_TRUE(big.StartsWith("1000000000000000052504760255204420248704468581108159154915854"));
    const double value = frame->memory;
    click(ID_EQU);
    EXPECT_EQ(big, shown());
    EXPECT_EQ(value, frame->memory);

    // The smallest results need up to 328 decimals.
    click(ID_CLEAR);
    run("0 . 0 0 0 1 ^ 8 0 =");
    const wxString tiny = shown();
    EXPECT_TRUE(tiny.StartsWith("0.0000000000")) << tiny;
    EXPECT_EQ(2u + getDoubleFormat(frame->memory), tiny.length());
    EXPECT_GT(tiny.length(), 300u);
    // Read back with nothing pending, memory keeps the value whether the text converts or not.
    const double subnormal = frame->memory;
    EXPECT_GT(subnormal, 0.0);
    EXPECT_LT(subnormal, std::numeric_limits<double>::min());
    click(ID_EQU);
    EXPECT_EQ(tiny, shown());
    EXPECT_EQ(subnormal, frame->memory);
    // With an operation pending, the text counts as what it converts to; the C runtimes of both
    // builds (glibc, and the Windows one as Wine runs it) report a subnormal number as out of
    // range, so the text counts as 0 and the sum is the number itself.
    click(ID_ADD);
    click(ID_EQU);
    EXPECT_EQ(subnormal, frame->memory);
}

// Run by its own test entry with LC_ALL=cs_CZ.UTF-8, a desktop that writes decimal commas:
// the calculator still reads and writes a point, since nothing switches the C locale.
class Locale : public CalcFrameTest {};

TEST_F(Locale, ResultsKeepTheDecimalPoint)
{
#ifndef __WXMSW__
    // Under the C locale a program that took the user's locale would still read "C": the test
    // means something only in its own entry.
    const char* expected = std::getenv("CALQUO_EXPECT_LOCALE");
    if (expected == nullptr)
        GTEST_SKIP() << "run by its own entry, under a locale that writes decimal commas";
    const locale_t installed = newlocale(LC_ALL_MASK, expected, nullptr);
    ASSERT_NE(nullptr, installed)
        << expected << " is not installed, so this run proves nothing (localedef makes it)";
    const bool comma = std::string(nl_langinfo_l(RADIXCHAR, installed)) == ",";
    freelocale(installed);
    ASSERT_TRUE(comma) << expected << " writes no decimal comma, so this run proves nothing";
    EXPECT_STREQ(expected, std::getenv("LC_ALL"));
#endif
    EXPECT_STREQ("C", std::setlocale(LC_NUMERIC, nullptr));
    EXPECT_EQ("1 | 1. | 1.5 | 1.5000 | 1 | 2.5000", run("1 . 5 + 1 ="));
    EXPECT_EQ(2.5, frame->memory);
    click(ID_CLEAR);
    EXPECT_EQ("1 | 1.0000 | 4 | 0.25000 | 0.25000", run("1 / 4 = ="));
    EXPECT_EQ(0.25, frame->memory);
}

TEST(GetDoubleFormat, Decimals)
{
    const struct {
        long double x;
        int decimals;
    } kCases[] = {
        {0, 4},
        {-0.0L, 4},
        {1, 4},
        {-1, 4},
        {12, 4},
        {1024, 4},
        {1e300L, 4},
        {0.5L, 5},
        {-0.5L, 5},
        {0.1, 5},
        {0.99999, 5},
        {0.999999999, 5},
        {std::nextafter(0.1, 0.0), 6},
        {0.099, 6},
        {0.01, 6},
        {0.001, 7},
        {0.0001, 8},
        {0.00001, 9},
        {std::numeric_limits<double>::min(), 312},
        {std::numeric_limits<double>::denorm_min(), 328},
        {std::numeric_limits<long double>::quiet_NaN(), 4},
        {std::numeric_limits<long double>::infinity(), 4},
        {-std::numeric_limits<long double>::infinity(), 4},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(static_cast<double>(c.x));
        EXPECT_EQ(c.decimals, getDoubleFormat(c.x));
    }
}

// ---------------------------------------------------------------------------------------------
// keyboard

namespace keys {

// The platform's raw codes of the keys under test, written out here rather than taken from
// the program, so that a wrong constant there is caught and not mirrored.
#if defined(__WXMSW__)
// Windows virtual-key codes.
constexpr wxUint32 kKeypad0 = 96, kMultiply = 106, kAdd = 107, kSeparator = 108,
                   kSubtract = 109, kDecimal = 110, kDivide = 111, kBackspace = 8, kEnter = 13,
                   kKeypadEnter = 13, kEscape = 27, kDelete = 46, kF1 = 112, kSpace = 32,
                   kHome = 36, kEnd = 35, kUp = 38, kLeft = 37, kInsert = 45, kMainDigit0 = 48,
                   kEquals = 187, kMinus = 189, kPeriod = 190, kComma = 188;
constexpr wxUint32 letter(char c) { return static_cast<wxUint32>(c - 'a' + 'A'); }
// A shifted digit key is still the digit's virtual key; there is no hardware code to send.
constexpr wxUint32 kMainShifted7 = '7';
constexpr wxUint32 digitKey(int) { return 0; }
// The digit keys are matched by the character the toolkit reports for them, which is their
// virtual key's; the keypad separator does nothing.
constexpr bool kCharacterAloneTypes = true, kSeparatorIsPoint = false;
#else
// GDK key values; with Num Lock off the keypad reports its navigation keys.
constexpr wxUint32 kKeypad0 = 0xffb0, kMultiply = 0xffaa, kAdd = 0xffab, kSeparator = 0xffac,
                   kSubtract = 0xffad, kDecimal = 0xffae, kDivide = 0xffaf, kBackspace = 0xff08,
                   kEnter = 0xff0d, kKeypadEnter = 0xff8d, kEscape = 0xff1b, kDelete = 0xffff,
                   kF1 = 0xffbe, kSpace = 0x20, kHome = 0xff95, kEnd = 0xff9c, kUp = 0xff97,
                   kLeft = 0xff96, kInsert = 0xff9e, kMainDigit0 = 0x30, kEquals = 0x3d,
                   kMinus = 0x2d, kPeriod = 0x2e, kComma = 0x2c;
constexpr wxUint32 letter(char c) { return static_cast<wxUint32>(c); }
constexpr wxUint32 kMainShifted7 = 0x26;  // ampersand, Shift+7 on the US layout
// The X key codes of the US number row's 1 .. 9, 0 (the test's display server keeps that layout).
constexpr wxUint32 digitKey(int digit) { return digit == 0 ? 19 : 9 + digit; }
// A digit key is found by its hardware code in the layout, not by the character of the event;
// the keypad's decimal key sends KP_Separator on layouts that write a decimal comma.
constexpr bool kCharacterAloneTypes = false, kSeparatorIsPoint = true;
#endif

}  // namespace keys

class KeyboardTest : public CalcFrameTest {
protected:
    // Every window a key can be pressed on: the frame, the display and the 23 buttons.
    std::vector<wxWindow*> boundWindows() const
    {
        std::vector<wxWindow*> windows{frame};
        for (wxWindow* child : frame->GetChildren())
            windows.push_back(child);
        return windows;
    }

    // Sends one key-down to a window, as the toolkit does for a press there; returns whether
    // the window's handlers took it (and so kept it from the control's own handling).
    static bool press(wxWindow* target, wxUint32 rawCode, wxChar unicode, wxUint32 hardwareCode = 0)
    {
        return sendKeyDown(target, rawCode, unicode, hardwareCode);
    }
};

TEST_F(KeyboardTest, EachKeyActsOnceOnEveryBoundWindow)
{
    using namespace keys;
    // From the entry "12" with nothing pending, so that a key acting twice shows.
    const struct {
        const char* label;
        wxUint32 rawCode;
        wxChar unicode;
        const char* shown;
        Operation_t op;
        wxUint32 hardwareCode = 0;  // the main keyboard's keys only
    } kKeys[] = {
        {"main 7", kMainDigit0 + 7, '7', "127", OP_NONE, digitKey(7)},
        {"main 7 with Shift", kMainShifted7, kMainShifted7, "127", OP_NONE, digitKey(7)},
        {"main 0", kMainDigit0, '0', "120", OP_NONE, digitKey(0)},
        {"keypad 7", kKeypad0 + 7, '7', "127", OP_NONE},
        {"keypad 7, no character", kKeypad0 + 7, 0, "127", OP_NONE},
        {"keypad 0", kKeypad0, '0', "120", OP_NONE},
        {"keypad 9", kKeypad0 + 9, '9', "129", OP_NONE},
        {"digit character with an unknown code", 0x1234, '4', kCharacterAloneTypes ? "124" : "12",
         OP_NONE},
        {"keypad multiply", kMultiply, '*', "12.0000", OP_MUL},
        {"keypad add", kAdd, '+', "12.0000", OP_ADD},
        {"keypad subtract", kSubtract, '-', "12.0000", OP_SUB},
        {"keypad divide", kDivide, '/', "12.0000", OP_DIV},
        {"keypad decimal", kDecimal, '.', "12.", OP_NONE},
        {"keypad decimal printing a comma", kDecimal, ',', "12.", OP_NONE},
        // the comma layouts' keypad decimal key under X; a key of its own on Windows
        {"keypad separator", kSeparator, ',', kSeparatorIsPoint ? "12." : "12", OP_NONE},
        {"Backspace", kBackspace, 8, "1", OP_NONE},
        {"Enter", kEnter, 13, "12.0000", OP_NONE},
        {"keypad Enter", kKeypadEnter, 13, "12.0000", OP_NONE},
        // keys that do nothing
        {"Delete", kDelete, 127, "12", OP_NONE},
        {"Escape", kEscape, 27, "12", OP_NONE},
        {"F1", kF1, 0, "12", OP_NONE},
        {"Space", kSpace, ' ', "12", OP_NONE},
        {"main =", kEquals, '=', "12", OP_NONE},
        {"main -", kMinus, '-', "12", OP_NONE},
        {"main .", kPeriod, '.', "12", OP_NONE},
        {"main ,", kComma, ',', "12", OP_NONE},
        {"keypad Home (7, Num Lock off)", kHome, 0, "12", OP_NONE},
        {"keypad End", kEnd, 0, "12", OP_NONE},
        {"keypad Up", kUp, 0, "12", OP_NONE},
        {"keypad Left", kLeft, 0, "12", OP_NONE},
        {"keypad Insert", kInsert, 0, "12", OP_NONE},
        // letters, some of which carry another platform's keypad codes
        {"a", letter('a'), 'a', "12", OP_NONE},
        {"c", letter('c'), 'c', "12", OP_NONE},
        {"j", letter('j'), 'j', "12", OP_NONE},
        {"k", letter('k'), 'k', "12", OP_NONE},
        {"m", letter('m'), 'm', "12", OP_NONE},
        {"n", letter('n'), 'n', "12", OP_NONE},
        {"o", letter('o'), 'o', "12", OP_NONE},
        {"x", letter('x'), 'x', "12", OP_NONE},
    };
    for (wxWindow* target : boundWindows()) {
        for (const auto& key : kKeys) {
            SCOPED_TRACE(wxString(key.label) + " on " +
                         (target == frame ? wxString("the frame") : target->GetLabel()));
            setState("12", false, OP_NONE, 0);
            EXPECT_TRUE(press(target, key.rawCode, key.unicode, key.hardwareCode))
                << "the key was not consumed";
            EXPECT_EQ(key.shown, shown());
            EXPECT_EQ(key.op, frame->currentOperation);
            EXPECT_EQ(wxString(key.shown).Contains(".0000"), frame->showingResult);
        }
    }
}

// The keys reach the same workers as the buttons, state rules included.
TEST_F(KeyboardTest, KeySequences)
{
    using namespace keys;
    wxWindow* target = button(ID_NUM5);
    click(ID_CLEAR);
    for (wxUint32 raw : {kKeypad0 + 1, kKeypad0 + 2, kAdd, kKeypad0 + 3, kEnter})
        press(target, raw, 0);
    EXPECT_EQ("15.0000", shown());

    click(ID_CLEAR);
    press(target, kDecimal, '.');
    EXPECT_EQ("0.", shown());

    click(ID_CLEAR);
    run("1 0 ^ 4 0 0 =");
    ASSERT_EQ("inf", shown());
    press(target, kBackspace, 8);
    EXPECT_EQ("0", shown());
    expectState(false, OP_NONE, 0.0);
}

#ifdef __WXGTK__
// A key value that is a digit of any script types its value, whatever key sends it; other
// numbers and signs do not. The keypad's decimal key (X key code 91 on the test server's US
// layout) is the point whatever value it sends with Num Lock on, and nothing with Num Lock off.
// Sent as GTK reports a press: the key value, no character, the hardware code.
TEST_F(KeyboardTest, DigitsOfEveryScriptAndTheKeypadsPoint)
{
    using namespace keys;
    constexpr wxUint32 kUnicode = 0x1000000;  // GDK's key value of a Unicode character
    const struct {
        const char* label;
        wxUint32 rawCode;
        wxUint32 hardwareCode;
        const char* shown;
    } kKeys[] = {
        // hardware code 0: a key the layout puts no digit on
        {"Persian 7", kUnicode + 0x6f7, 0, "127"},
        {"Hindi 0", kUnicode + 0x966, 0, "120"},
        {"Eastern Arabic 9", kUnicode + 0x669, 0, "129"},
        {"Eastern Arabic 1 from keypad 1", kUnicode + 0x661, 87, "121"},
        {"Bengali 4", kUnicode + 0x9ea, 0, "124"},
        {"Thai 5, X's own value", 0xdf5, 0, "125"},
        {"fullwidth 8", kUnicode + 0xff18, 0, "128"},
        {"3 (AltGr+3 on Lithuanian)", kMainDigit0 + 3, 0, "123"},
        // the press's own digit before the one the layout puts on the key plain
        {"Persian 2 from the key of 7", kUnicode + 0x6f2, digitKey(7), "122"},
        {"Roman numeral seven", kUnicode + 0x2166, 0, "12"},
        {"superscript two", 0xb2, 0, "12"},
        {"circled one", kUnicode + 0x2460, 0, "12"},
        {"Arabic percent sign", kUnicode + 0x66a, 0, "12"},
        {"keypad decimal sending a period", kPeriod, 91, "12."},
        {"keypad decimal sending a comma", kComma, 91, "12."},
        {"keypad decimal sending the Arabic separator", kUnicode + 0x66b, 91, "12."},
        {"keypad decimal, Num Lock off (KP_Delete)", 0xff9f, 91, "12"},
        {"main . key", kPeriod, 60, "12"},
        {"main , key", kComma, 59, "12"},
        {"Arabic separator, no key", kUnicode + 0x66b, 0, "12"},
    };
    for (const auto& key : kKeys) {
        SCOPED_TRACE(key.label);
        setState("12", false, OP_NONE, 0);
        EXPECT_TRUE(press(button(ID_NUM5), key.rawCode, 0, key.hardwareCode));
        EXPECT_EQ(key.shown, shown());
        EXPECT_EQ(OP_NONE, frame->currentOperation);
    }
}
#endif

// Real presses through the display server, with the focus on a button and on the display.
// (GTK hands the focus of a frame with focusable children to a child, so a real press never
// lands on the frame itself there; its binding is covered by the sent key events above.)
// Xvfb starts with Num Lock off, so it is turned on before the keypad digits.
class RealKeyboardTest : public KeyboardTest {
protected:
    void SetUp() override
    {
        KeyboardTest::SetUp();
        frame->Raise();
        // Without a window manager the keyboard follows the pointer: keep it over the window.
        sim.MouseMove(frame->GetScreenRect().GetPosition() + wxSize(120, 300));
        wxYield();
    }

    // Num Lock is left off, as the display server starts. Under Wine the simulated presses
    // change Wine's own copy of the lock and not the server's, and a copy left on would no longer
    // match the server for the next program started there.
    void TearDown() override
    {
        setNumLock(false);
        KeyboardTest::TearDown();
    }

    void setNumLock(bool on)
    {
        if (wxGetKeyState(WXK_NUMLOCK) != on)
            sim.Char(WXK_NUMLOCK);
        ASSERT_TRUE(yieldUntil([&] { return wxGetKeyState(WXK_NUMLOCK) == on; }))
            << "Num Lock did not turn " << (on ? "on" : "off");
    }

    void focus(wxWindow* target)
    {
        target->SetFocus();
        ASSERT_TRUE(yieldUntil([&] { return wxWindow::FindFocus() == target; }))
            << "could not focus " << target->GetLabel();
    }

    // The controls in the order the keyboard moves through them: the display, then the buttons
    // in creation order.
    std::vector<wxWindow*> tabOrder() const
    {
        const std::vector<wxWindow*> windows = boundWindows();
        return {windows.begin() + 1, windows.end()};
    }

    static wxString nameOf(const wxWindow* window)
    {
        return window == nullptr ? wxString("nothing") : window->GetLabel();
    }

    // Presses and releases one key.
    void pressKey(int keyCode)
    {
#ifdef __WXMSW__
        // The simulator has no virtual key for the keypad Enter: it is Return marked as an
        // extended key, pressed here as the keyboard driver reports it.
        if (keyCode == WXK_NUMPAD_ENTER) {
            keybd_event(VK_RETURN, 0, KEYEVENTF_EXTENDEDKEY, 0);
            keybd_event(VK_RETURN, 0, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP, 0);
            return;
        }
#endif
        sim.Char(keyCode);
    }

    // Presses the keys, then a main-keyboard 9 as a marker, waits until the marker has
    // arrived (so everything pressed before it has been handled) and returns the display.
    wxString pressAndSettle(std::initializer_list<int> keyCodes)
    {
        for (int keyCode : keyCodes)
            pressKey(keyCode);
        pressKey('9');
        EXPECT_TRUE(yieldUntil([&] { return shown().EndsWith("9"); }))
            << "the marker key never arrived; display " << shown();
        return shown();
    }

    wxUIActionSimulator sim;
};

TEST_F(RealKeyboardTest, KeypadAndEditingKeysFromEveryFocus)
{
    setNumLock(true);
    wxWindow* const targets[] = {button(ID_NUM7), frame->display};
    for (wxWindow* target : targets) {
        SCOPED_TRACE(target == frame->display ? wxString("focus on the display") : target->GetLabel());
        click(ID_CLEAR);
        focus(target);
        // 1 2 + leaves 12 pending addition, and the marker starts the second operand.
        EXPECT_EQ("9", pressAndSettle({WXK_NUMPAD1, WXK_NUMPAD2, WXK_NUMPAD_ADD}));
        EXPECT_EQ(OP_ADD, frame->currentOperation);
        EXPECT_EQ(12.0, frame->memory);
        click(ID_CLEAR);
        EXPECT_EQ("39", pressAndSettle({WXK_NUMPAD3, WXK_NUMPAD4, WXK_BACK}));
        click(ID_CLEAR);
        EXPECT_EQ("0.9", pressAndSettle({WXK_NUMPAD_DECIMAL}));
        // Enter shows 15.0000 with nothing pending, which the marker then replaces.
        for (int enter : {WXK_RETURN, WXK_NUMPAD_ENTER}) {
            click(ID_CLEAR);
            run("1 2 + 3");
            pressKey(enter);
            EXPECT_TRUE(yieldUntil([&] { return shown() == "15.0000"; })) << shown();
            EXPECT_EQ("9", pressAndSettle({}));
        }
    }
}

// Enter and Space on a focused digit button must not click it.
TEST_F(RealKeyboardTest, EnterAndSpaceDoNotClickTheFocusedButton)
{
    focus(button(ID_NUM7));
    run("1 2");
    EXPECT_EQ("129", pressAndSettle({WXK_SPACE}));
    click(ID_CLEAR);
    run("1 2");
    EXPECT_EQ("9", pressAndSettle({WXK_RETURN}));
}

// Tab and Shift+Tab take the focus round the display and the 23 buttons in creation order, and
// wrap. With each control focused, every key of the keyboard table acts exactly once, keys
// outside the table do nothing, and no key but Tab moves the focus: from a clear display the
// keys below end at 823045261.0000 with nothing pending only if each acted once (a doubled
// digit, Backspace or operator changes the number; Enter clicking a focused digit or operator
// button would replace it or leave an operation pending).
TEST_F(RealKeyboardTest, TabGoesRoundAndEveryKeyActsOnceOnEachControl)
{
    setNumLock(true);
    const std::vector<wxWindow*> order = tabOrder();
    ASSERT_EQ(24u, order.size());
    focus(frame->display);
    for (size_t step = 1; step <= order.size(); ++step) {
        wxWindow* const expected = order[step % order.size()];
        SCOPED_TRACE("Tab to " + nameOf(expected));
        pressKey(WXK_TAB);
        ASSERT_TRUE(yieldUntil([&] { return wxWindow::FindFocus() == expected; }))
            << "the focus is on " << nameOf(wxWindow::FindFocus());

        click(ID_CLEAR);
        // Space, Escape, a letter and the main keyboard's "=" are not in the table.
        const int kKeys[] = {WXK_NUMPAD1, WXK_SPACE, WXK_ESCAPE, 'A', '=', WXK_NUMPAD2,
                             WXK_NUMPAD3, WXK_NUMPAD4, WXK_NUMPAD5, WXK_NUMPAD6, WXK_NUMPAD7,
                             WXK_NUMPAD8, WXK_NUMPAD9, WXK_NUMPAD0, '5', WXK_BACK,
                             WXK_NUMPAD_DECIMAL, WXK_NUMPAD5, WXK_NUMPAD_ADD, WXK_NUMPAD2,
                             WXK_NUMPAD_SUBTRACT, '1', WXK_NUMPAD_MULTIPLY, WXK_NUMPAD2,
                             WXK_NUMPAD_DIVIDE, WXK_NUMPAD3};
        for (int key : kKeys)
            pressKey(key);
        pressKey(step % 2 == 0 ? WXK_RETURN : WXK_NUMPAD_ENTER);
        EXPECT_TRUE(yieldUntil([&] { return shown() == "823045261.0000"; })) << shown();
        EXPECT_EQ(OP_NONE, frame->currentOperation);
        EXPECT_EQ(expected, wxWindow::FindFocus());
    }
    for (size_t step = order.size(); step-- > 0;) {
        wxWindow* const expected = order[step];
        SCOPED_TRACE("Shift+Tab to " + nameOf(expected));
        sim.Char(WXK_TAB, wxMOD_SHIFT);
        ASSERT_TRUE(yieldUntil([&] { return wxWindow::FindFocus() == expected; }))
            << "the focus is on " << nameOf(wxWindow::FindFocus());
    }
}

#ifdef __WXGTK__
// The display as GTK draws it, the pixels at least `inset` inside its edges.
std::vector<guint32> drawnPixels(wxWindow* control, int inset)
{
    GtkWidget* widget = control->GetHandle();
    const int width = gtk_widget_get_allocated_width(widget);
    const int height = gtk_widget_get_allocated_height(widget);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cairo = cairo_create(surface);
    gtk_widget_draw(widget, cairo);
    cairo_destroy(cairo);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<guint32> pixels;
    for (int y = inset; y < height - inset; ++y)
        for (int x = inset; x < width - inset; ++x)
            pixels.push_back(reinterpret_cast<const guint32*>(data + y * stride)[x]);
    cairo_surface_destroy(surface);
    return pixels;
}

// The display draws no text cursor, focused or not: focused, only its focus ring (the outer
// pixels of its frame) differs from the unfocused display, so the number also keeps its place.
// The window has the keyboard focus here (X11); a headless Wayland compositor gives it none.
TEST_F(RealKeyboardTest, FocusedDisplayShowsItsRingAndNoTextCursor)
{
    for (const char* keys : {"", "1 2", "1 2 + 3 ="}) {
        SCOPED_TRACE(wxString("after ") + keys);
        click(ID_CLEAR);
        run(keys);
        focus(button(ID_NUM5));
        const std::vector<guint32> plain = drawnPixels(frame->display, 0);
        const std::vector<guint32> plainInside = drawnPixels(frame->display, 3);
        focus(frame->display);
        // GTK restyles the focused display when it next lays the window out.
        EXPECT_TRUE(yieldUntil([&] { return drawnPixels(frame->display, 0) != plain; }))
            << "the focused display shows no focus ring";
        const std::vector<guint32> focusedInside = drawnPixels(frame->display, 3);
        ASSERT_EQ(plainInside.size(), focusedInside.size());
        size_t differing = 0;
        for (size_t i = 0; i < plainInside.size(); ++i)
            differing += plainInside[i] != focusedInside[i];
        EXPECT_EQ(0u, differing) << "pixels inside the focused display differ from the unfocused";
    }
}
#endif

#ifdef __WXGTK__
// The keyboards people type on, each made the X server's layout in turn, with real presses of
// the keys by their hardware codes: the ten keys that carry the digits type them plain and with
// Shift, and the keypad's decimal key is the point, as Calquo.exe types on the same keys
// (tests/wine_layouts_test.sh holds it to the same table of layouts).
TEST_F(RealKeyboardTest, EveryLayoutTypesItsDigits)
{
    struct Layout {
        std::string name;
        std::vector<std::string> digitKeys;  // X key codes of 1 .. 9 and 0, with any altgr+
        std::map<std::string, std::string> typed{
            {"plain", "1234567890"}, {"shift", "1234567890"}, {"keypad", "1.5"}};
    };
    std::vector<Layout> layouts;
    std::ifstream table(CALQUO_KEYBOARD_LAYOUTS);
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        Layout layout;
        if (line.empty() || line[0] == '#' || !(fields >> layout.name))
            continue;
        for (std::string word; fields >> word;) {
            // BUILD:ROUND=TYPED, what one build types otherwise
            const size_t colon = word.find(':'), equals = word.find('=');
            if (colon == std::string::npos) {
                layout.digitKeys.push_back(word);
                continue;
            }
            ASSERT_NE(std::string::npos, equals) << line;
            const std::string round = word.substr(colon + 1, equals - colon - 1);
            ASSERT_EQ(1u, layout.typed.count(round)) << line;
            if (word.compare(0, colon, "x11") == 0)
                layout.typed[round] = word.substr(equals + 1) == "-" ? "" : word.substr(equals + 1);
        }
        ASSERT_EQ(10u, layout.digitKeys.size()) << line;
        layouts.push_back(layout);
    }
    ASSERT_FALSE(layouts.empty()) << "no layouts read from " << CALQUO_KEYBOARD_LAYOUTS;

    auto command = [](const std::string& program, const std::vector<std::string>& args) {
        std::string line = program;
        for (const std::string& arg : args)
            line += " " + arg;
        return line;
    };
    // The server keeps the layout after the test: the US one is put back, whatever happens.
    struct RestoreLayout {
        ~RestoreLayout() { EXPECT_EQ(0, std::system("setxkbmap us")); }
    } restore;

    focus(button(ID_NUM5));
    for (const Layout& layout : layouts) {
        SCOPED_TRACE("layout " + layout.name);
        ASSERT_EQ(0, std::system(("setxkbmap '" + layout.name + "'").c_str()));
        std::vector<std::string> shifted;
        for (const std::string& key : layout.digitKeys)
            shifted.push_back("shift+" + key);
        const struct {
            const char* round;
            std::vector<std::string> keys;
        } kPresses[] = {
            {"plain", layout.digitKeys},
            {"shift", shifted},
            // keypad 1, the keypad's decimal key, keypad 5
            {"keypad", {"numlock-on", "87", "91", "84"}},
        };
        for (const auto& presses : kPresses) {
            SCOPED_TRACE(presses.round);
            const std::string typed = layout.typed.at(presses.round);
            click(ID_CLEAR);
            ASSERT_EQ(0, std::system(command(CALQUO_PRESS_KEYS, presses.keys).c_str()));
            // The keys are all with the server: once the display shows what they type, they
            // have been handled, and one typing anything else leaves another text.
            EXPECT_TRUE(yieldUntil([&] { return shown() == (typed.empty() ? "0" : typed); }))
                << shown();
        }
    }
}
#endif

TEST_F(RealKeyboardTest, KeypadNavigationKeysDoNothingWithNumLockOff)
{
    setNumLock(false);
    focus(button(ID_NUM5));
    run("1 2");
    // The keypad's 7, 1, 8, 4 and 0 are then Home, End, Up, Left and Insert. Under X these
    // codes press the keypad's own keys, read through the Num Lock state; on Windows they
    // are the virtual keys its keyboard driver sends for those keys with Num Lock off.
    EXPECT_EQ("129", pressAndSettle({WXK_NUMPAD_HOME, WXK_NUMPAD_END, WXK_NUMPAD_UP,
                                     WXK_NUMPAD_LEFT, WXK_NUMPAD_INSERT}));
}

}  // namespace
