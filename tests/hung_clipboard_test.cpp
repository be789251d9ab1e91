// A paste from a program that does not answer: the clipboard is owned by
// tests/hung_clipboard_owner, which takes the X server's CLIPBOARD selection and answers no
// request for it (as a program that has stopped responding) until told to answer after all (as a
// slow one). The keys and clicks are real, through the X server. The calculator gives such a paste
// up within a second; every key pressed or button clicked meanwhile then acts in its order, and
// a key types what it typed when it was pressed, whatever the keyboard's state when it acts.
#include "clipboard_window.h"
#include "pending_paste.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/stopwatch.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// tests/hung_clipboard_owner, started for one case: it owns the clipboard from owns() on and
// answers nothing until answer(), or, listing its targets, nothing but the request for the list.
// It ends with the case, when its input closes.
class ClipboardOwner {
public:
    explicit ClipboardOwner(bool listsTargets = false)
    {
        int input[2], output[2];
        if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "no pipes for the clipboard's owner";
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        std::string program = CALQUO_HUNG_CLIPBOARD_OWNER, targets = "--targets", seconds = "600";
        std::vector<char*> argv{&program[0]};
        if (listsTargets)
            argv.push_back(&targets[0]);
        argv.push_back(&seconds[0]);
        argv.push_back(nullptr);
        if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
            ADD_FAILURE() << "could not start " << program;
            pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        close(input[0]);
        close(output[1]);
        toOwner = input[1];
        fromOwner = output[0];
        fcntl(fromOwner, F_SETFL, fcntl(fromOwner, F_GETFL) | O_NONBLOCK);
        // An owner that ended early fails the write of a command, rather than ending the test.
        std::signal(SIGPIPE, SIG_IGN);
    }
    ClipboardOwner(const ClipboardOwner&) = delete;
    ClipboardOwner& operator=(const ClipboardOwner&) = delete;

    ~ClipboardOwner()
    {
        close(toOwner);
        close(fromOwner);
        if (pid <= 0)
            return;
        if (!yieldUntil([&] { return waitpid(pid, nullptr, WNOHANG) == pid; }, kWaitMs)) {
            ADD_FAILURE() << "the clipboard's owner did not end with its input";
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    // Whether it has taken the clipboard, waiting until it says so.
    bool owns()
    {
        return yieldUntil([&] { return count("owner") > 0; }, kWaitMs);
    }

    // How many of its reports so far begin with the word: "request" for the requests it had.
    int count(const std::string& word)
    {
        int found = 0;
        std::istringstream lines(reports());
        // A line not yet ended is not counted.
        for (std::string line; std::getline(lines, line) && !lines.eof();)
            found += line == word || line.compare(0, word.size() + 1, word + " ") == 0;
        return found;
    }

    // Has it answer, with the text, every request it had and every later one; returns once it
    // has answered those it had, so that whatever the window gets after comes after the answer.
    void answer(const std::string& text)
    {
        const int requests = count("request");
        const std::string command = "answer " + text + "\n";
        EXPECT_EQ(static_cast<ssize_t>(command.size()),
                  write(toOwner, command.data(), command.size()));
        EXPECT_TRUE(yieldUntil([&] { return count("answered") >= requests; }, kWaitMs))
            << "the clipboard's owner did not answer: " << output;
    }

    // What it has reported so far.
    const std::string& reports()
    {
        char buffer[4096];
        for (ssize_t n; (n = read(fromOwner, buffer, sizeof buffer)) > 0;)
            output.append(buffer, static_cast<size_t>(n));
        return output;
    }

private:
    pid_t pid = -1;
    int toOwner = -1, fromOwner = -1;
    std::string output;
};

class PendingPasteTest : public ClipboardWindowTest {
protected:
    // A window of its own for each case: no paste a case left waiting holds up the next.
    void reopenWindow()
    {
        closeWindow();
        openWindow();
    }

    // Waits, the keys having been pressed, until the display shows the text, but no longer than
    // until two seconds after they were pressed; the owner's reports tell when it was asked.
    void expectShownWithinTwoSeconds(const wxString& want, const wxStopWatch& sincePressed,
                                     ClipboardOwner& owner)
    {
        EXPECT_TRUE(yieldUntil([&] { return shown() == want; },
                               std::max(0L, 2000 - sincePressed.Time())))
            << "the display shows " << shown() << " " << sincePressed.Time()
            << " ms after the keys; the clipboard's owner reported:\n"
            << owner.reports();
    }

    // Presses the keys, which paste from the owner, and expects the display to show the text
    // within two seconds; the owner must have been asked.
    void pressAndExpect(ClipboardOwner& owner, const std::string& keys, const wxString& want)
    {
        const int requests = owner.count("request");
        const int presses = sendKeys(keys);
        const wxStopWatch sincePressed;
        waitForKeys(presses);
        expectShownWithinTwoSeconds(want, sincePressed, owner);
        EXPECT_GT(owner.count("request"), requests)
            << "the paste did not ask the clipboard's owner";
    }

    // Clicks the button through the X server, as the mouse does, and waits until the window has
    // had the click. The keyboard follows the pointer to the button, which is in the window.
    void clickForReal(int id)
    {
        wxWindow* target = frame->FindWindow(id);
        ASSERT_NE(nullptr, target) << "no button with id " << id;
        wxUIActionSimulator simulator;
        simulator.MouseMove(target->GetScreenRect().GetPosition() + target->GetSize() / 2);
        ASSERT_TRUE(yieldUntil(
            [&] { return target->GetScreenRect().Contains(wxGetMousePosition()); }, kWaitMs))
            << "the pointer never reached the button with id " << id;
        const int clicks = counter.clicks;
        simulator.MouseClick();
        ASSERT_TRUE(yieldUntil([&] { return counter.clicks > clicks; }, kWaitMs))
            << "the click on the button with id " << id << " did not arrive";
    }
};

// Keys pressed after a paste from an owner that never answers go on within two seconds, the
// paste having done nothing; and from one that lists its targets and then answers no more, as a
// program that stopped responding after it had copied.
TEST_F(PendingPasteTest, KeysGoOnWithinTwoSeconds)
{
    const struct {
        const char* keys;
        const char* shown;
        bool listsTargets;
    } kRows[] = {
        {"ctrl+v 7 8", "78", false},
        {"shift+Insert 7 8", "78", false},
        {"1 2 ctrl+v 3", "123", false},
        {"1 2 KP_Add ctrl+v 3 Return", "15.0000", false},
        {"ctrl+v 7 8", "78", true},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(std::string(row.keys) + (row.listsTargets ? ", the targets listed" : ""));
        ClipboardOwner owner(row.listsTargets);
        ASSERT_TRUE(owner.owns());
        reopenWindow();
        pressAndExpect(owner, row.keys, row.shown);
    }
}

// A held Ctrl+V, six of them queued, waits for the owner once: the pastes behind the first join
// it, and the key after them goes on once it is given up, within the paste's second (and far
// from the six seconds of a wait per paste). The owner is asked for one form of text alone.
TEST_F(PendingPasteTest, QueuedPastesWaitOnce)
{
    ClipboardOwner owner;
    ASSERT_TRUE(owner.owns());
    reopenWindow();
    const int presses = sendKeys("ctrl+v*6 7");
    const wxStopWatch sincePressed;
    waitForKeys(presses);
    EXPECT_TRUE(
        yieldUntil([&] { return shown() == "7"; }, std::max(0L, 1500 - sincePressed.Time())))
        << "the display shows " << shown() << " " << sincePressed.Time()
        << " ms after the keys; the clipboard's owner reported:\n"
        << owner.reports();
    EXPECT_EQ(1, owner.count("request")) << owner.reports();
}

// An answer to queued pastes is pasted by each of them, as the answers of pastes made one after
// the other would be, and a paste after a copy asks anew, reading what was copied.
TEST_F(PendingPasteTest, QueuedPastesShareTheAnswer)
{
    const struct {
        const char* keys;
        const char* shown;
    } kRows[] = {
        {"ctrl+v ctrl+v", "5"},
        {"ctrl+v 1 ctrl+v 2", "52"},
        {"ctrl+v 1 KP_Add ctrl+v Return", "56.0000"},
        {"ctrl+v 1 ctrl+c KP_Add ctrl+v Return", "102.0000"},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.keys);
        ClipboardOwner owner;
        ASSERT_TRUE(owner.owns());
        reopenWindow();
        const int presses = sendKeys(row.keys);
        owner.answer("5");
        waitForKeys(presses);
        EXPECT_TRUE(
            yieldUntil([&] { return !frame->pasteWaiting() && shown() == row.shown; }, kWaitMs))
            << "the display shows " << shown() << "; the owner reported:\n"
            << owner.reports();
    }
}

// An answer that comes after the paste was given up is dropped: it does not replace what was
// typed since.
TEST_F(PendingPasteTest, AnAnswerAfterThePasteWasGivenUpIsDropped)
{
    ClipboardOwner owner;
    ASSERT_TRUE(owner.owns());
    pressAndExpect(owner, "ctrl+v 7 8", "78");
    owner.answer("5");
    press("9");
    wxYield();
    EXPECT_EQ("789", std::string(shown().utf8_str())) << owner.reports();
}

// A window closed while its paste waits: the answer that comes after it, and the end of the
// paste's wait, find the paste gone and touch nothing it had (the sanitizer build reports any use
// of what was freed, and anything left unfreed).
TEST_F(PendingPasteTest, AnAnswerAfterTheWindowClosedIsDropped)
{
    ClipboardOwner owner;
    ASSERT_TRUE(owner.owns());
    reopenWindow();
    press("ctrl+v 7");
    ASSERT_TRUE(frame->pasteWaiting());
    closeWindow();
    owner.answer("5");
    const wxStopWatch sinceClosed;
    yieldUntil([] { return false; }, kPasteWaitMs + 500);
    EXPECT_GE(sinceClosed.Time(), kPasteWaitMs);
    openWindow();
}

// A pending paste that goes before its window takes its handling of the window's clicks with it,
// and an answer that comes after it finds it gone, through its own guard: the window, still
// there, is no sign that the paste is.
TEST_F(PendingPasteTest, APasteThatGoesBeforeItsWindowLeavesNothingBehind)
{
    ClipboardOwner owner;
    ASSERT_TRUE(owner.owns());
    auto* window = new wxFrame(nullptr, wxID_ANY, "paste");
    auto* button = new wxButton(window, wxID_ANY, "button");
    int clicks = 0, pastes = 0, replays = 0;
    window->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++clicks; });
    auto paste = std::make_unique<PendingPaste>(window, [&](const KeyCommand&) { ++replays; });
    paste->start([&](const std::optional<std::string>&) { ++pastes; });
    ASSERT_TRUE(yieldUntil([&] { return owner.count("request") > 0; }, kWaitMs))
        << "the paste did not ask the clipboard's owner";
    paste.reset();
    owner.answer("5");
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
    yieldUntil([] { return false; }, kPasteWaitMs + 500);
    EXPECT_EQ(1, clicks) << "the click did not reach the window's own handler";
    EXPECT_EQ(0, pastes);
    EXPECT_EQ(0, replays);
    delete window;
}

// A button clicked while a paste waits acts after it, in its place among the keys: with the
// paste given up, and with an answer coming after the click. (Were the click to act at once,
// Backspace would take the 2 off "12" before the 3 came, and the pasted 5 would replace the "12"
// of 12 + and have the 3 typed after it.)
TEST_F(PendingPasteTest, AClickWaitsBehindThePaste)
{
    const struct {
        const char* before;  // keys pressed before the click, the paste among them
        int click;
        const char* button;  // the button clicked, as its tooltip names it
        const char* after;   // keys pressed after the click
        const char* answer;  // what the owner answers after them, or nothing
        const char* shown;
    } kRows[] = {
        {"1 2 ctrl+v", ID_ADD, "plus", "3 Return", nullptr, "15.0000"},
        {"1 2 ctrl+v 3", ID_CE, "backspace", "4", nullptr, "124"},
        {"1 2 ctrl+v 3", ID_CE, "backspace", "4", "5", "54"},
        {"1 2 ctrl+v", ID_ADD, "plus", "3 Return", "5", "8.0000"},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(std::string(row.before) + ", click " + row.button + ", " +
                     row.after + (row.answer ? std::string(", answer ") + row.answer : ""));
        ClipboardOwner owner;
        ASSERT_TRUE(owner.owns());
        reopenWindow();
        const int requests = owner.count("request");
        press(row.before);
        clickForReal(row.click);
        const int presses = sendKeys(row.after);
        if (row.answer)
            owner.answer(row.answer);
        const wxStopWatch sincePressed;
        waitForKeys(presses);
        expectShownWithinTwoSeconds(row.shown, sincePressed, owner);
        EXPECT_GT(owner.count("request"), requests)
            << "the paste did not ask the clipboard's owner";
    }
}

// A key pressed while a paste waits types what it typed when it was pressed, with the modifiers
// and the layout group of its press: the Lithuanian number row types its digits with AltGr, and
// with Shift and AltGr; and with the Hungarian layout as the second of two, the key left of 1
// types 0 with Shift, and the key of 0 on US keyboards types nothing (it gives ö there). Each row
// types its keys without a paste first, then after a paste from an owner that never answers,
// and after one from an owner that answers once the keys are pressed.
TEST_F(PendingPasteTest, QueuedKeysTypeWhatTheyTypedWhenPressed)
{
    const struct {
        const char* layout;  // as setxkbmap takes it
        const char* group;   // the group of it typed on, as press_keys takes it
        const char* keys;
        const char* typed;
    } kRows[] = {
        {"lt", "group-1", "shift+altgr+16 altgr+17", "78"},
        {"us,hu", "group-2", "16 19 16 shift+49 16", "7707"},
    };
    // The server keeps the layout after the test: the US one is put back, whatever happens.
    struct RestoreLayout {
        ~RestoreLayout()
        {
            EXPECT_EQ(0, std::system(CALQUO_PRESS_KEYS " group-1"));
            EXPECT_EQ(0, std::system("setxkbmap us"));
        }
    } restore;

    for (const auto& row : kRows) {
        SCOPED_TRACE(std::string(row.layout) + " " + row.group + ": " + row.keys);
        ASSERT_EQ(0, std::system((std::string("setxkbmap '") + row.layout + "'").c_str()));
        reopenWindow();
        press(std::string(row.group) + " " + row.keys);
        EXPECT_EQ(row.typed, std::string(shown().utf8_str())) << "typed without a paste";

        for (const char* answer : {"", "5"}) {
            SCOPED_TRACE(*answer ? std::string("answered with ") + answer : "never answered");
            ClipboardOwner owner;
            ASSERT_TRUE(owner.owns());
            reopenWindow();
            const int requests = owner.count("request");
            const int presses =
                sendKeys(std::string(row.group) + " ctrl+v " + row.keys);
            if (*answer)
                owner.answer(answer);
            const wxStopWatch sincePressed;
            waitForKeys(presses);
            expectShownWithinTwoSeconds(answer + std::string(row.typed), sincePressed, owner);
            EXPECT_GT(owner.count("request"), requests)
                << "the paste did not ask the clipboard's owner";
        }
    }
}

}  // namespace
