// The clipboard keys of the real calculator window, pressed for real through the X server, with
// the system clipboard primed and read by another program (xclip), as another program pastes
// what the calculator copies and copies what it pastes. The rows are those of
// clipboard_table.txt for the locale this run is in (CALQUO_CLIPBOARD_LOCALE); Calquo.exe is held
// to the same table under Wine.
#include "clipboard_window.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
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

}  // namespace
