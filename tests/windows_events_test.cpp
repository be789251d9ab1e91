// What a screen reader learns of the real Windows program from outside. Starts Calquo.exe and
// hooks the accessibility events of its process the way a screen reader does (out of context,
// delivered to this program's own message loop), then checks that
//   - the focus starts on the display;
//   - nothing is announced at start;
//   - each key or click that changes the display raises one live-region event, on the
//     display's window, once the display shows the text the key or click ends with;
//   - a key or click that leaves the display as it was raises none.
// A click is what a screen reader's default action on a button sends (BM_CLICK); a key goes in
// as the keyboard's do (SendInput), to the window that has the focus.
// Usage: windows_events_test Calquo.exe
#include "win32_window.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The live region's event, whose name the compiler's headers give only to programs that
// require Windows 8.
constexpr DWORD kLiveRegionChanged = 0x8019;

struct LiveRegionEvent {
    HWND window;
    LONG object;
    LONG child;
    std::wstring text;  // what the window shows when the event arrives
};

std::vector<LiveRegionEvent> heard;
int failures = 0;
const char* when = "at start";  // the step being checked, for the failures' messages

void fail(const char* what, const std::wstring& detail = L"")
{
    std::printf("FAIL: %s: %s%s%ls\n", when, what, detail.empty() ? "" : ": ", detail.c_str());
    ++failures;
}

std::wstring classOf(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

std::wstring describe(HWND window)
{
    if (window == nullptr)
        return L"nothing";
    return classOf(window) + L" \"" + textOf(window) + L"\"";
}

void CALLBACK onEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD,
                      DWORD)
{
    if (event == kLiveRegionChanged)
        heard.push_back({window, object, child, textOf(window)});
}

// Handles this program's messages, and with them the hooked events, until done() holds or the
// time runs out; says whether done() held.
template <typename Done>
bool pumpUntil(Done done, DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        if (done())
            return true;
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= milliseconds)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

void pump(DWORD milliseconds)
{
    pumpUntil([] { return false; }, milliseconds);
}

void pressKey(WORD key)
{
    INPUT presses[2] = {};
    for (INPUT& press : presses) {
        press.type = INPUT_KEYBOARD;
        press.ki.wVk = key;
        press.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    }
    presses[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, presses, sizeof(INPUT));
}

// Each step: a key (its virtual-key code) or a click on the button with that label, and the
// display it ends with. A step whose display is the one before it must raise no event.
struct Step {
    const char* label;
    WORD key;
    const wchar_t* button;
    const wchar_t* shown;
};
const Step kSteps[] = {
    {"key 2", '2', nullptr, L"2"},
    {"keypad +", VK_ADD, nullptr, L"2.0000"},
    {"key 3", '3', nullptr, L"3"},
    {"Enter", VK_RETURN, nullptr, L"5.0000"},
    {"Space, which does nothing", VK_SPACE, nullptr, L"5.0000"},
    {"Enter again, which writes the same result anew", VK_RETURN, nullptr, L"5.0000"},
    {"key 7 over the result, which clears and then types", '7', nullptr, L"7"},
    {"click CLR", 0, L"CLR", L"0"},
    {"click 2", 0, L"2", L"2"},
    {"click +", 0, L"+", L"2.0000"},
    {"click 3", 0, L"3", L"3"},
    {"click =", 0, L"=", L"5.0000"},
    {"click = again", 0, L"=", L"5.0000"},
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s Calquo.exe\n", argv[0]);
        return 2;
    }
    PROCESS_INFORMATION program = {};
    if (!startProgram(argv[1], program))
        return 1;
    const HWINEVENTHOOK hook =
        SetWinEventHook(kLiveRegionChanged, kLiveRegionChanged, nullptr, onEvent,
                        program.dwProcessId, 0, WINEVENT_OUTOFCONTEXT);
    if (hook == nullptr)
        fail("no event hook on the program");

    // Wine takes a few seconds to start a program in a cold prefix.
    HWND frame = nullptr;
    pumpUntil([&] { return (frame = findFrame(program.dwProcessId)) != nullptr; }, 60000);
    HWND display = nullptr;
    std::vector<std::pair<std::wstring, HWND>> buttons;
    if (frame == nullptr) {
        fail("the program showed no window titled Calquo");
    } else {
        for (HWND child : childrenOf(frame)) {
            if (_wcsicmp(classOf(child).c_str(), L"Edit") == 0)
                display = child;
            else
                buttons.emplace_back(textOf(child), child);
        }
        if (display == nullptr)
            fail("the window has no edit control");
    }

    // The focus at start, once the window has been given the keyboard and has settled.
    const DWORD thread = frame ? GetWindowThreadProcessId(frame, nullptr) : 0;
    GUITHREADINFO gui = {};
    gui.cbSize = sizeof(gui);
    const auto focus = [&] {
        return GetGUIThreadInfo(thread, &gui) && gui.hwndFocus && IsChild(frame, gui.hwndFocus)
                   ? gui.hwndFocus
                   : nullptr;
    };
    if (display != nullptr) {
        if (!pumpUntil([&] { return focus() != nullptr; }, 10000))
            fail("no control of the window has the focus at start");
        pump(500);
        if (focus() != display)
            fail("the focus starts on", describe(focus()));
        else
            std::printf("the focus starts on the display\n");
        if (!heard.empty())
            fail("announced at start", heard.front().text);
    }

    std::wstring before = display ? textOf(display) : L"";
    for (const Step& step : kSteps) {
        if (display == nullptr)
            break;
        when = step.label;
        heard.clear();
        if (step.button != nullptr) {
            HWND button = nullptr;
            for (const auto& [label, window] : buttons)
                if (label == step.button)
                    button = window;
            if (button == nullptr) {
                fail("no button labelled", step.button);
                continue;
            }
            PostMessageW(button, BM_CLICK, 0, 0);
        } else {
            pressKey(step.key);
        }
        const bool changes = before != step.shown;
        before = step.shown;
        if (!pumpUntil([&] { return textOf(display) == step.shown; }, 5000)) {
            fail("the display shows", textOf(display) + L", not " + step.shown);
            continue;
        }
        // The event comes once the key or click has been handled: wait for it, then as long again
        // for a second one.
        if (changes)
            pumpUntil([] { return !heard.empty(); }, 3000);
        pump(500);
        std::printf("after %s: the display shows %ls; %zu live-region event(s)\n", step.label,
                    step.shown, heard.size());
        if (heard.size() != (changes ? 1u : 0u))
            fail(changes ? "expected one live-region event" : "expected no live-region event");
        for (const LiveRegionEvent& event : heard) {
            if (event.window != display)
                fail("the event is on", describe(event.window));
            if (event.object != OBJID_CLIENT || event.child != CHILDID_SELF)
                fail("the event is not on the display's own client object");
            if (event.text != step.shown)
                fail("the display showed at the event", event.text);
        }
    }

    when = "at the end";
    if (hook != nullptr)
        UnhookWinEvent(hook);
    if (frame != nullptr)
        PostMessageW(frame, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(program.hProcess, 10000) != WAIT_OBJECT_0) {
        fail("the program did not end when its window was closed");
        TerminateProcess(program.hProcess, 1);
    } else {
        DWORD status = 0;
        GetExitCodeProcess(program.hProcess, &status);
        if (status != 0)
            fail("the program ended with a status other than 0");
    }
    CloseHandle(program.hThread);
    CloseHandle(program.hProcess);
    if (failures != 0)
        return 1;
    std::printf("PASS: the focus starts on the display, and each change of the display raises one "
                "live-region event on it\n");
    return 0;
}
