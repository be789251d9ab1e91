// The clipboard keys of the real calculator window, pressed for real through the X server, with
// the system clipboard primed and read by another program (xclip), as another program pastes
// what the calculator copies and copies what it pastes. The rows are those of
// clipboard_table.txt for the locale this run is in (CALQUO_CLIPBOARD_LOCALE); Calquo.exe is held
// to the same table under Wine.
#include "clipboard_window.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/stopwatch.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string clipboardText() { return runHandlingEvents("xclip -o -selection clipboard 2>&1"); }

// Has xclip own the clipboard with the text, and waits until it does.
void primeClipboard(const std::string& text)
{
    const std::string file = "clipboard_test_text." + std::to_string(getpid());
    std::ofstream(file, std::ios::binary) << text;
    // xclip stays to serve the clipboard: it is given no output to hold open.
    runHandlingEvents("xclip -selection clipboard -i " + file + " >/dev/null 2>&1");
    EXPECT_TRUE(yieldUntil([&] { return clipboardText() == text; }, kWaitMs))
        << "the clipboard could not be primed";
    std::remove(file.c_str());
}

// A text of the table, between double quotes, with printf's escapes.
std::string unquote(const std::string& field)
{
    const size_t first = field.find('"'), last = field.rfind('"');
    std::string text;
    for (size_t i = first + 1; i < last; ++i) {
        if (field[i] != '\\' || i + 1 >= last) {
            text += field[i];
            continue;
        }
        const char c = field[++i];
        if (c == 'n')
            text += '\n';
        else if (c == 't')
            text += '\t';
        else if (c == 'x' && i + 2 < last)
            text += static_cast<char>(std::stoi(field.substr(i + 1, 2), nullptr, 16)), i += 2;
        else
            text += c;
    }
    return text;
}

std::string trimmed(const std::string& s)
{
    const size_t first = s.find_first_not_of(' ');
    return first == std::string::npos ? "" : s.substr(first, s.find_last_not_of(' ') - first + 1);
}

struct Row {
    std::string line, before, keys, after, shown;
};

// The rows for the locale of this run.
std::vector<Row> tableRows(const std::string& locale)
{
    std::vector<Row> rows;
    std::ifstream table(CALQUO_CLIPBOARD_TABLE);
    for (std::string line; std::getline(table, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, '|');)
            fields.push_back(trimmed(field));
        EXPECT_EQ(5u, fields.size()) << line;
        if (fields.size() == 5 && (fields[0] == "any" || fields[0] == locale))
            rows.push_back({line, unquote(fields[1]), fields[2], unquote(fields[3]),
                            unquote(fields[4])});
    }
    return rows;
}

class ClipboardTest : public ClipboardWindowTest {
protected:
    // Presses a row's keys; its select:FROM-TO selects that part of the display, as a mouse drag
    // does, and its menu-copy copies through the display's own context menu.
    void pressRow(const std::string& keys)
    {
        std::string pending;
        const auto flush = [&] {
            if (!pending.empty())
                press(pending);
            pending.clear();
        };
        std::istringstream tokens(keys);
        for (std::string token; tokens >> token;) {
            if (token.compare(0, 7, "select:") == 0) {
                flush();
                const size_t dash = token.find('-');
                frame->display->SetSelection(std::stol(token.substr(7, dash - 7)),
                                             std::stol(token.substr(dash + 1)));
            } else if (token == "menu-copy") {
                flush();
                copyThroughContextMenu();
            } else {
                pending += " " + token;
            }
        }
        flush();
    }

    // A right click on the display opens the entry's own menu, where Down goes to the first
    // item that can be chosen, Copy (Cut, before it, cannot change a read-only display), and
    // Return chooses it; the menu has closed once it has.
    void copyThroughContextMenu()
    {
        GtkWidget* menu = nullptr;
        const gulong handler = g_signal_connect(
            frame->display->GetHandle(), "populate-popup",
            G_CALLBACK(+[](GtkEntry*, GtkWidget* popup, gpointer data) {
                *static_cast<GtkWidget**>(data) = popup;
            }),
            &menu);
        wxUIActionSimulator mouse;
        mouse.MouseMove(frame->display->GetScreenRect().GetPosition() +
                        frame->display->GetSize() / 2);
        mouse.MouseClick(wxMOUSE_BTN_RIGHT);
        EXPECT_TRUE(yieldUntil([&] { return menu != nullptr && gtk_widget_get_mapped(menu); },
                               kWaitMs))
            << "the display's context menu did not open";
        g_signal_handler_disconnect(frame->display->GetHandle(), handler);
        if (menu == nullptr)
            return;
        g_object_ref(menu);
        // The menu takes the keys: the window gets none of them to count.
        sendKeys("Down Return");
        EXPECT_TRUE(yieldUntil([&] { return !gtk_widget_get_mapped(menu); }, kWaitMs))
            << "the display's context menu did not close";
        g_object_unref(menu);
        // Back over the window, where the keyboard follows the pointer.
        mouse.MouseMove(frame->GetScreenRect().GetPosition() + wxSize(120, 300));
    }
};

TEST_F(ClipboardTest, Table)
{
    const char* locale = std::getenv("CALQUO_CLIPBOARD_LOCALE");
    const std::vector<Row> rows = tableRows(locale ? locale : "C");
    ASSERT_FALSE(rows.empty()) << "no rows read from " << CALQUO_CLIPBOARD_TABLE;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line.substr(0, 120));
        frame->display->SetValue("0");
        frame->showingResult = false;
        frame->currentOperation = OP_NONE;
        frame->memory = 0;
        primeClipboard(row.before);
        pressRow(row.keys);
        // The keys have all arrived, a paste among them has started: the display is read once
        // its answer is in, and what waited behind it has gone on.
        EXPECT_TRUE(yieldUntil([&] { return !frame->pasteWaiting(); }, kWaitMs))
            << "the paste never ended";
        EXPECT_EQ(row.shown, std::string(shown().utf8_str()));
        EXPECT_EQ(row.after, clipboardText());
        frame->display->SelectNone();
    }
    // The marks of the locale were read beside the program's own locale, which stays "C".
    EXPECT_STREQ("C", std::setlocale(LC_NUMERIC, nullptr));
}

// A part of the display that the user selected is copied alone, from whichever control has the
// focus; with the selection gone the whole text is copied again.
TEST_F(ClipboardTest, CopiesTheSelectedPart)
{
    primeClipboard("77");
    frame->display->SetValue("12345.0000");
    frame->display->SetSelection(1, 4);
    press("ctrl+c");
    EXPECT_EQ("234", clipboardText());
    frame->display->SetFocus();
    ASSERT_TRUE(yieldUntil([&] { return wxWindow::FindFocus() == frame->display; }, kWaitMs));
    frame->display->SetSelection(0, 5);
    press("ctrl+Insert");
    EXPECT_EQ("12345", clipboardText());
    frame->display->SelectNone();
    press("ctrl+c");
    // With the decimal mark of the locale: those the tests run in other than C write a comma.
    const char* locale = std::getenv("CALQUO_CLIPBOARD_LOCALE");
    const bool comma = locale != nullptr && std::string(locale) != "C";
    EXPECT_EQ(comma ? "12345,0000" : "12345.0000", clipboardText());
    EXPECT_EQ("12345.0000", shown());
}

#ifdef __SANITIZE_ADDRESS__
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// The resident memory of the test's process, and the most it has had since the last reset, in
// bytes.
long residentBytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, std::strlen(field), field) == 0)
            return std::stol(line.substr(std::strlen(field) + 1)) * 1024;
    ADD_FAILURE() << "no " << field << " in /proc/self/status";
    return 0;
}

// A clipboard text longer than any number is refused as it comes, unconverted: a paste of it does
// nothing, the key after it goes on within the paste's second, the text never takes more memory
// than its one copy as it arrived, and the memory is given back. Up to the limit, white space
// around a number still pastes.
TEST_F(ClipboardTest, ALongTextIsRefusedUnconverted)
{
    primeClipboard("5" + std::string(kClipboardTextMaxBytes - 1, ' '));
    frame->display->SetValue("0");
    press("ctrl+v 7");
    EXPECT_TRUE(yieldUntil([&] { return !frame->pasteWaiting(); }, kWaitMs));
    EXPECT_EQ("57", shown());

    primeClipboard("5" + std::string(kClipboardTextMaxBytes, ' '));
    frame->display->SetValue("0");
    press("ctrl+v 7");
    EXPECT_TRUE(yieldUntil([&] { return !frame->pasteWaiting(); }, kWaitMs));
    EXPECT_EQ("7", shown());

    // 50 MB, which xclip serves from a file, read back here by its first bytes alone.
    const long size = 50L << 20;
    const std::string file = "clipboard_test_huge." + std::to_string(getpid());
    std::ofstream(file, std::ios::binary) << std::string(size, '1');
    runHandlingEvents("xclip -selection clipboard -i " + file + " >/dev/null 2>&1");
    EXPECT_TRUE(yieldUntil(
        [&] { return runHandlingEvents("xclip -o -selection clipboard | head -c 4") == "1111"; },
        kWaitMs));
    std::remove(file.c_str());
    frame->display->SetValue("0");
    const long before = residentBytes("VmRSS:");
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts from here
    const int presses = sendKeys("ctrl+v 7");
    const wxStopWatch sincePressed;
    waitForKeys(presses);
    EXPECT_TRUE(
        yieldUntil([&] { return shown() == "7"; }, std::max(0L, 1500 - sincePressed.Time())))
        << "the display shows " << shown() << " " << sincePressed.Time() << " ms after the keys";
    EXPECT_FALSE(frame->pasteWaiting());
    const long peak = residentBytes("VmHWM:");
    primeClipboard("77");  // xclip lets the huge text go
    // The sanitizer's allocator keeps what was freed for a while, to catch a later use of it.
    if (kSanitized)
        return;
    EXPECT_LT(peak - before, size + size / 2) << "the text was copied or converted";
    // GTK frees what it received when its selection's timer next runs, within a few seconds.
    EXPECT_TRUE(yieldUntil([&] { return residentBytes("VmRSS:") - before < (16L << 20); }, kWaitMs))
        << "the memory was not given back: " << residentBytes("VmRSS:") - before << " bytes";
}

}  // namespace
