// The real calculator window with the clipboard keys pressed for real through the X server, by
// tests/press_keys, and the other side of the clipboard another program: the fixture of the
// clipboard tests (clipboard_test.cpp with xclip as that program, hung_clipboard_test.cpp with
// one that does not answer).
#pragma once

#include "window_probe.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/wait.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>

// The clipboard's owner answers through the display server, and xclip starts for each read: the
// waits here are as long as the window tests' own, which allow for a loaded machine.
constexpr long kWaitMs = 30000;

// Runs a shell command and returns what it printed, the window's events handled meanwhile:
// the calculator itself answers a program that reads the clipboard it owns. The command is ended
// if it runs longer than the wait for it, so that closing the pipe, which waits for it, cannot
// hang.
inline std::string runHandlingEvents(const std::string& command)
{
    constexpr long kCommandSeconds = kWaitMs / 1000 - 5;
    const std::string limited =
        "timeout -k 2 " + std::to_string(kCommandSeconds) + " " + command;
    FILE* pipe = popen(limited.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "could not run " << command;
        return "";
    }
    const int fd = fileno(pipe);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    std::string output;
    bool ended = false;
    yieldUntil(
        [&] {
            char buffer[4096];
            ssize_t count;
            while ((count = read(fd, buffer, sizeof buffer)) > 0)
                output.append(buffer, static_cast<size_t>(count));
            ended = count == 0;
            return ended;
        },
        kWaitMs);
    const int status = pclose(pipe);
    EXPECT_TRUE(ended && !(WIFEXITED(status) && WEXITSTATUS(status) == 124))
        << command << " did not end within " << kCommandSeconds << " s";
    return output;
}

// The keys as press_keys takes them, KEY*N written out, and how many keys that presses, the
// modifiers held included.
inline std::pair<std::string, int> pressKeysArguments(const std::string& keys)
{
    std::string arguments;
    int presses = 0;
    std::istringstream tokens(keys);
    for (std::string token; tokens >> token;) {
        int count = 1;
        if (const size_t star = token.find('*'); star != std::string::npos) {
            count = std::stoi(token.substr(star + 1));
            token.erase(star);
        }
        int modifiers = 0;
        for (const char* modifier : {"shift+", "ctrl+", "alt+", "altgr+"})
            modifiers += token.find(modifier) != std::string::npos;
        for (int i = 0; i < count; ++i)
            arguments += " " + token;
        // A word that presses no key (numlock-on, group-N) counts none.
        if (token.compare(0, 8, "numlock-") != 0 && token.compare(0, 6, "group-") != 0)
            presses += count * (1 + modifiers);
    }
    return {arguments, presses};
}

class ClipboardWindowTest : public ::testing::Test {
protected:
    void SetUp() override { openWindow(); }
    void TearDown() override { closeWindow(); }

    // Opens the window, over which the pointer stays, with the focus on a button, and counts the
    // keys and clicks it gets.
    void openWindow()
    {
        frame = ::openWindow();
        ASSERT_NE(nullptr, frame) << "the window was never shown";
        frame->Raise();
        // Without a window manager the keyboard follows the pointer: keep it over the window.
        wxUIActionSimulator().MouseMove(frame->GetScreenRect().GetPosition() + wxSize(120, 300));
        wxWindow* target = frame->FindWindow(ID_NUM5);
        target->SetFocus();
        ASSERT_TRUE(yieldUntil([&] { return wxWindow::FindFocus() == target; }, kWaitMs));
        wxEvtHandler::AddFilter(&counter);
    }
    void closeWindow()
    {
        wxEvtHandler::RemoveFilter(&counter);
        delete frame;
        frame = nullptr;
        wxYield();
    }

    // Hands the keys to the X server, and returns how many key releases the window is to get
    // for them.
    int sendKeys(const std::string& keys)
    {
        const auto [arguments, presses] = pressKeysArguments(keys);
        counter.released = 0;
        EXPECT_EQ("", runHandlingEvents(CALQUO_PRESS_KEYS + arguments + " 2>&1"));
        return presses;
    }

    // Waits until the window has had that many key releases since the keys were sent: a key is
    // released once its press is handled (or put aside).
    void waitForKeys(int presses)
    {
        EXPECT_TRUE(yieldUntil([&] { return counter.released >= presses; }, kWaitMs))
            << counter.released << " of " << presses << " keys arrived";
    }

    // Presses the keys and waits until the window has had every one of them.
    void press(const std::string& keys) { waitForKeys(sendKeys(keys)); }

    wxString shown() const { return frame->display->GetValue(); }

    EventCounter counter;

    Probe* frame = nullptr;
};
