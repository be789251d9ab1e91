// The benchmark's hands and eyes on the X server: finds a program's window by its title, waits
// for it to settle, presses real keys through XTest, sees the window repaint through the
// DAMAGE extension, and reads a process's memory from /proc.
//
//   xbench settle PID TITLE QUIET_MS TIMEOUT_S   wait until the window is shown and the process
//                                                has used no CPU for QUIET_MS
//   xbench close TITLE                           ask the window to close (WM_DELETE_WINDOW)
//   xbench memory PID                            print "RSS_KIB PSS_KIB"
//   xbench focus TITLE                           give the window the keyboard, Num Lock on
//   xbench latency ROUNDS PRESSES TITLE...       key press to first repaint, interleaved in
//                                                rounds; prints "TITLE<TAB>MILLISECONDS" a press
//   xbench presses PID TITLE PRESSES             the latency's keys into a focused window, each
//                                                followed by its repaint and the program idle
//   xbench session PID TITLE ROUNDS PRESSES      keypad presses in rounds; after each round, once
//                                                the program has drained its queue, prints
//                                                "PRESSES_SO_FAR RSS_KIB"
#include "x11_window.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <sys/select.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void die(const std::string& message)
{
    std::fprintf(stderr, "xbench: %s\n", message.c_str());
    std::exit(1);
}

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The window with this title, once it is viewable; 0 when there is none by the deadline.
Window waitViewable(Display* display, const char* title, double timeoutMs)
{
    const auto start = Clock::now();
    do {
        const Window window = findByTitle(display, DefaultRootWindow(display), title);
        XWindowAttributes attributes;
        if (window && XGetWindowAttributes(display, window, &attributes) &&
            attributes.map_state == IsViewable)
            return window;
        sleepMs(20);
    } while (millisecondsSince(start) < timeoutMs);
    return 0;
}

Window requireWindow(Display* display, const char* title)
{
    const Window window = waitViewable(display, title, 10000);
    if (!window)
        die(std::string("no window titled \"") + title + "\" is shown");
    return window;
}

// User plus system CPU time of a process in clock ticks; -1 once it has ended.
long long cpuTicks(long pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(file, line))
        return -1;
    // The command name is in parentheses and may hold spaces: count fields after the last ')'.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14)
            utime = std::stoll(field);
        if (index == 15) {
            stime = std::stoll(field);
            break;
        }
    }
    return utime + stime;
}

// Waits until the process has used no CPU for quietMs: its queue of events is then empty.
bool waitIdle(long pid, double quietMs, double timeoutMs)
{
    const auto start = Clock::now();
    long long last = cpuTicks(pid);
    auto lastChange = Clock::now();
    while (millisecondsSince(start) < timeoutMs) {
        sleepMs(10);
        const long long now = cpuTicks(pid);
        if (now < 0)
            return false;
        if (now != last) {
            last = now;
            lastChange = Clock::now();
        } else if (millisecondsSince(lastChange) >= quietMs) {
            return true;
        }
    }
    return false;
}

// The resident and proportional set sizes of a process, in KiB.
std::pair<long, long> memoryKib(long pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string key;
    long value = 0, rss = -1, pss = -1;
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        if (!(fields >> key >> value))
            continue;
        if (key == "Rss:")
            rss = value;
        else if (key == "Pss:")
            pss = value;
    }
    if (rss < 0 || pss < 0)
        die("cannot read the memory of process " + std::to_string(pid));
    return {rss, pss};
}

// Turns Num Lock on, so that keypad keys type digits; the virtual X server starts with it off.
void numLockOn(Display* display)
{
    const unsigned mask = XkbKeysymToModifiers(display, XK_Num_Lock);
    if (!mask || !XkbLockModifiers(display, XkbUseCoreKbd, mask, mask))
        die("cannot turn Num Lock on");
    XSync(display, False);
}

// Gives a window the keyboard. The pointer goes to a corner of the screen, away from every
// window: over a button it would light it up and open its tooltip.
void focus(Display* display, Window window)
{
    XRaiseWindow(display, window);
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    const Screen* screen = DefaultScreenOfDisplay(display);
    XTestFakeMotionEvent(display, -1, WidthOfScreen(screen) - 1, HeightOfScreen(screen) - 1,
                         CurrentTime);
    XSync(display, False);
}

KeyCode keycode(Display* display, KeySym keysym)
{
    const KeyCode code = XKeysymToKeycode(display, keysym);
    if (!code)
        die(std::string("no key for ") + XKeysymToString(keysym));
    return code;
}

void tap(Display* display, KeyCode code)
{
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
}

// Repaints of one window, seen as DAMAGE notifications.
class Repaints {
public:
    Repaints(Display* display, Window window) : display(display)
    {
        int error = 0;
        if (!XDamageQueryExtension(display, &eventBase, &error))
            die("the X server has no DAMAGE extension");
        damage = XDamageCreate(display, window, XDamageReportNonEmpty);
        XSync(display, False);
    }
    ~Repaints() { XDamageDestroy(display, damage); }
    Repaints(const Repaints&) = delete;
    Repaints& operator=(const Repaints&) = delete;

    // Waits for the next repaint; false if none comes within timeoutMs.
    bool wait(double timeoutMs)
    {
        const auto start = Clock::now();
        for (;;) {
            while (XPending(display)) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == eventBase + XDamageNotify) {
                    XDamageSubtract(display, damage, None, None);
                    XFlush(display);
                    return true;
                }
            }
            const double left = timeoutMs - millisecondsSince(start);
            if (left <= 0)
                return false;
            const int fd = ConnectionNumber(display);
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(fd, &readable);
            timeval timeout{static_cast<time_t>(left / 1000),
                            static_cast<suseconds_t>(static_cast<long>(left) % 1000 * 1000)};
            select(fd + 1, &readable, nullptr, nullptr, &timeout);
        }
    }

    // Waits until the window has not been repainted for quietMs.
    void quiet(double quietMs)
    {
        XDamageSubtract(display, damage, None, None);
        XFlush(display);
        while (wait(quietMs)) {
        }
    }

private:
    Display* display;
    Damage damage = 0;
    int eventBase = 0;
};

long parseNumber(const char* text)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end)
        die(std::string("not a number: ") + text);
    return value;
}

int settle(Display* display, long pid, const char* title, long quietMs, long timeoutS)
{
    const auto start = Clock::now();
    const double timeoutMs = static_cast<double>(timeoutS) * 1000;
    if (!waitViewable(display, title, timeoutMs))
        die(std::string("no window titled \"") + title + "\" was shown in time");
    if (!waitIdle(pid, static_cast<double>(quietMs), timeoutMs - millisecondsSince(start)))
        die("the program did not settle in time");
    return 0;
}

int close(Display* display, const char* title)
{
    const Window window = findByTitle(display, DefaultRootWindow(display), title);
    if (!window)
        die(std::string("no window titled \"") + title + "\"");
    askToClose(display, window);
    return 0;
}

// The keys of single presses: a keypad digit and Backspace in turn, so that the text stays
// short and every press changes it.
class EditKeys {
public:
    explicit EditKeys(Display* display) : backspace(keycode(display, XK_BackSpace))
    {
        for (KeySym keysym = XK_KP_1; keysym <= XK_KP_9; ++keysym)
            digits.push_back(keycode(display, keysym));
    }

    KeyCode operator[](long press) const
    {
        return press % 2 ? backspace : digits[(press / 2) % digits.size()];
    }

private:
    KeyCode backspace;
    std::vector<KeyCode> digits;
};

// Gives the window with this title the keyboard, with Num Lock on.
Window giveKeyboard(Display* display, const char* title)
{
    numLockOn(display);
    const Window window = requireWindow(display, title);
    focus(display, window);
    return window;
}

// The windows take turns, a round of presses each, the order reversed every round.
int latency(Display* display, long rounds, long presses, const std::vector<const char*>& titles)
{
    numLockOn(display);
    std::vector<Window> windows;
    for (const char* title : titles)
        windows.push_back(requireWindow(display, title));
    // Side by side, so that neither covers the other.
    for (size_t i = 0; i < windows.size(); ++i)
        XMoveWindow(display, windows[i], 40 + 400 * static_cast<int>(i), 40);
    XSync(display, False);

    const EditKeys keys(display);
    long missed = 0;
    for (long round = 0; round < rounds; ++round) {
        for (size_t turn = 0; turn < windows.size(); ++turn) {
            const size_t index = round % 2 ? windows.size() - 1 - turn : turn;
            focus(display, windows[index]);
            Repaints repaints(display, windows[index]);
            repaints.quiet(100);
            for (long press = 0; press < presses; ++press) {
                const KeyCode code = keys[press];
                repaints.quiet(15);
                const auto start = Clock::now();
                XTestFakeKeyEvent(display, code, True, CurrentTime);
                XFlush(display);
                const bool seen = repaints.wait(2000);
                const double ms = millisecondsSince(start);
                XTestFakeKeyEvent(display, code, False, CurrentTime);
                XFlush(display);
                if (seen)
                    std::printf("%s\t%.4f\n", titles[index], ms);
                else
                    ++missed;
            }
        }
    }
    if (missed)
        die(std::to_string(missed) + " presses were never followed by a repaint");
    return 0;
}

// The keypad keys the long session cycles through: entry with a decimal point, each operator,
// Enter, a division by zero, Backspace, a second decimal point that is refused, and a run of
// digits longer than the entry takes.
std::vector<KeySym> sessionKeys()
{
    std::vector<KeySym> keys = {
        XK_KP_1, XK_KP_2, XK_KP_Decimal, XK_KP_5, XK_KP_Add, XK_KP_7, XK_KP_Multiply, XK_KP_3,
        XK_KP_Enter, XK_KP_Subtract, XK_KP_9, XK_KP_8, XK_KP_Divide, XK_KP_0, XK_KP_Enter,
        XK_KP_4, XK_BackSpace, XK_KP_6, XK_KP_Decimal, XK_KP_Decimal, XK_KP_2, XK_KP_Enter,
    };
    keys.insert(keys.end(), 34, XK_KP_7);
    keys.insert(keys.end(), {XK_KP_Divide, XK_KP_3, XK_KP_Enter});
    return keys;
}

int session(Display* display, long pid, const char* title, long rounds, long presses)
{
    Repaints repaints(display, giveKeyboard(display, title));
    std::vector<KeyCode> codes;
    for (KeySym keysym : sessionKeys())
        codes.push_back(keycode(display, keysym));

    // Sent in batches, each let drain before the next, so that the server's queue for the
    // program stays short.
    constexpr long kBatch = 500;
    long sent = 0;
    for (long round = 0; round < rounds; ++round) {
        for (long press = 0; press < presses; ++press) {
            tap(display, codes[sent % codes.size()]);
            ++sent;
            if (sent % kBatch == 0 || press + 1 == presses) {
                XSync(display, False);
                if (!waitIdle(pid, 100, 60000))
                    die("the program did not take its keys in time, or ended");
            }
        }
        if (!waitIdle(pid, 300, 60000))
            die("the program did not settle after its keys, or ended");
        // Keys that are not taken leave the window as it was.
        if (!repaints.wait(0))
            die("the window did not change in a whole round of keys");
        std::printf("%ld %ld\n", sent, memoryKib(pid).first);
        std::fflush(stdout);
    }
    return 0;
}

// Taps the keys one at a time into a window that already has the keyboard (xbench focus) and
// touches nothing else: no focus, no keyboard state, nothing the program would see besides the
// keys. Each press waits for its repaint and for the program to fall idle, so that no two
// presses share a repaint however slowly the program runs; the last one leaves it idle.
int presses(Display* display, long pid, const char* title, long count)
{
    Repaints repaints(display, requireWindow(display, title));
    const EditKeys keys(display);
    for (long press = 0; press < count; ++press) {
        // What the last repaint left behind is seen and forgotten before the next key.
        XSync(display, False);
        repaints.quiet(0);
        tap(display, keys[press]);
        XFlush(display);
        if (!repaints.wait(20000))
            die("press " + std::to_string(press + 1) + " was never followed by a repaint");
        if (!waitIdle(pid, 50, 60000))
            die("the program did not take its key in time, or ended");
    }
    return 0;
}

Display* openDisplay()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        die("cannot open the display");
    int event, error, major, minor;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor))
        die("the X server has no XTEST extension");
    return display;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "memory" && argc == 3) {
        const auto [rss, pss] = memoryKib(parseNumber(argv[2]));
        std::printf("%ld %ld\n", rss, pss);
        return 0;
    }
    if (command == "settle" && argc == 6)
        return settle(openDisplay(), parseNumber(argv[2]), argv[3], parseNumber(argv[4]),
                      parseNumber(argv[5]));
    if (command == "close" && argc == 3)
        return close(openDisplay(), argv[2]);
    if (command == "focus" && argc == 3) {
        giveKeyboard(openDisplay(), argv[2]);
        return 0;
    }
    if (command == "presses" && argc == 5)
        return presses(openDisplay(), parseNumber(argv[2]), argv[3], parseNumber(argv[4]));
    if (command == "latency" && argc >= 5)
        return latency(openDisplay(), parseNumber(argv[2]), parseNumber(argv[3]),
                       std::vector<const char*>(argv + 4, argv + argc));
    if (command == "session" && argc == 6)
        return session(openDisplay(), parseNumber(argv[2]), argv[3], parseNumber(argv[4]),
                       parseNumber(argv[5]));
    std::fprintf(stderr,
                 "usage: xbench settle PID TITLE QUIET_MS TIMEOUT_S | close TITLE | memory PID |\n"
                 "       focus TITLE | latency ROUNDS PRESSES TITLE... |\n"
                 "       presses PID TITLE PRESSES | session PID TITLE ROUNDS PRESSES\n");
    return 2;
}
