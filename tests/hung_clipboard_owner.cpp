// Owns the X server's CLIPBOARD selection as a program that has stopped responding does: it
// takes the selection and then answers no request for it, so that a program pasting waits for an
// answer that never comes. Told to, it answers after all, as a slow program would.
//
//   hung_clipboard_owner [--targets] [SECONDS]
//
// With --targets it answers the requests for the list of its targets (TARGETS) from the start,
// and no other: as a program that stopped responding after it had copied, once the clipboard
// managers and Wine, which ask for the list as soon as the owner changes, had their answer.
//
// It reports on standard output, a line each, the time in milliseconds since it took the
// selection at the end of every line but the first:
//   owner                 it owns the selection now
//   request TARGET MS     a program asked for the selection as TARGET (UTF8_STRING, TARGETS, ...)
//   answered TARGET MS    it gave that program the text or the list, or refused the target
//   read TARGET MS        that program has read what it was given (it deleted the property)
//   lost MS               another program took the selection; it then exits with status 1
// and takes commands on standard input, a line each:
//   answer TEXT           answer every request left unanswered so far and every later one, with
//                         TEXT as the text (UTF8_STRING, STRING, TEXT, text/plain, TARGETS)
//   hang                  answer none again from now on (with --targets, none but TARGETS)
// It exits when its standard input closes (so that it never outlives the test that started it)
// or after SECONDS (600 unless given), whichever comes first.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Atoms {
    Atom clipboard, targets, utf8, compound, text, plain, plainUtf8;
};

// What a requestor was given and has not yet read: the property on its window, for a target.
struct Given {
    Window requestor;
    Atom property, target;
};

std::string nameOf(Display* display, Atom atom)
{
    if (atom == None)
        return "None";
    char* name = XGetAtomName(display, atom);
    std::string text = name ? name : "?";
    if (name)
        XFree(name);
    return text;
}

// Gives the requestor the text as the target it asked for, or refuses a target that is not a
// text (the property None), and tells it so; returns what it gave. The list of targets offers
// the texts a toolkit's program offers, COMPOUND_TEXT among them, which is then refused.
Given answer(Display* display, const Atoms& atoms, const XSelectionRequestEvent& request,
             const std::string& text)
{
    // A requestor of before ICCCM 2 names no property: the target is the property then.
    Atom property = request.property == None ? request.target : request.property;
    // The requestor deletes the property once it has read it, which the owner is then told of.
    XSelectInput(display, request.requestor, PropertyChangeMask);
    if (request.target == atoms.targets) {
        const Atom offered[] = {atoms.targets, atoms.utf8,  atoms.compound, XA_STRING,
                                atoms.text,    atoms.plain, atoms.plainUtf8};
        XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(offered),
                        sizeof offered / sizeof offered[0]);
    } else if (request.target == atoms.utf8 || request.target == XA_STRING ||
               request.target == atoms.text || request.target == atoms.plain ||
               request.target == atoms.plainUtf8) {
        // The texts the tests answer with are ASCII, the same in every one of these encodings.
        const Atom type = request.target == atoms.text ? atoms.utf8 : request.target;
        XChangeProperty(display, request.requestor, property, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text.data()),
                        static_cast<int>(text.size()));
    } else {
        property = None;
    }
    XEvent notify{};
    notify.xselection.type = SelectionNotify;
    notify.xselection.display = display;
    notify.xselection.requestor = request.requestor;
    notify.xselection.selection = request.selection;
    notify.xselection.target = request.target;
    notify.xselection.property = property;
    notify.xselection.time = request.time;
    XSendEvent(display, request.requestor, False, NoEventMask, &notify);
    // Once it says it answered, the server has sent the answer: whatever the server sends the
    // requestor after that comes after the answer.
    XSync(display, False);
    return {request.requestor, property, request.target};
}

// A requestor that gave up may be gone by the time it is answered: the error is no concern.
int ignoreError(Display*, XErrorEvent*) { return 0; }

}  // namespace

int main(int argc, char** argv)
{
    int first = 1;
    const bool listTargets = argc > first && std::strcmp(argv[first], "--targets") == 0;
    first += listTargets;
    const long seconds = argc > first ? std::strtol(argv[first], nullptr, 10) : 600;
    if (argc > first + 1 || seconds <= 0) {
        std::fprintf(stderr, "usage: %s [--targets] [SECONDS]\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(ignoreError);
    const Atoms atoms{XInternAtom(display, "CLIPBOARD", False),
                      XInternAtom(display, "TARGETS", False),
                      XInternAtom(display, "UTF8_STRING", False),
                      XInternAtom(display, "COMPOUND_TEXT", False),
                      XInternAtom(display, "TEXT", False),
                      XInternAtom(display, "text/plain", False),
                      XInternAtom(display, "text/plain;charset=utf-8", False)};
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0,
                                              0, 0);
    // The selection is taken at a time of the server, read from a change of one of the window's
    // properties, as ICCCM asks of an owner, rather than at CurrentTime.
    XSelectInput(display, window, PropertyChangeMask);
    XChangeProperty(display, window, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>("hung clipboard owner"), 20);
    XEvent event;
    XWindowEvent(display, window, PropertyChangeMask, &event);
    XSetSelectionOwner(display, atoms.clipboard, window, event.xproperty.time);
    if (XGetSelectionOwner(display, atoms.clipboard) != window) {
        std::fprintf(stderr, "could not take the CLIPBOARD selection\n");
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    auto elapsedMs = [&] {
        return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - start)
                                     .count());
    };
    std::printf("owner\n");
    std::fflush(stdout);

    bool answering = false;
    std::string text;
    std::vector<XSelectionRequestEvent> unanswered;
    std::vector<Given> given;
    auto answerRequest = [&](const XSelectionRequestEvent& request) {
        const Given answered = answer(display, atoms, request, text);
        if (answered.property != None)
            given.push_back(answered);
        std::printf("answered %s %ld\n", nameOf(display, request.target).c_str(), elapsedMs());
    };
    std::string input;
    const auto deadline = start + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        while (XPending(display)) {
            XNextEvent(display, &event);
            if (event.type == SelectionClear) {
                std::printf("lost %ld\n", elapsedMs());
                return 1;
            }
            if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete) {
                for (auto it = given.begin(); it != given.end(); ++it) {
                    if (it->requestor == event.xproperty.window &&
                        it->property == event.xproperty.atom) {
                        std::printf("read %s %ld\n", nameOf(display, it->target).c_str(),
                                    elapsedMs());
                        std::fflush(stdout);
                        given.erase(it);
                        break;
                    }
                }
            }
            if (event.type != SelectionRequest)
                continue;
            const XSelectionRequestEvent& request = event.xselectionrequest;
            std::printf("request %s %ld\n", nameOf(display, request.target).c_str(), elapsedMs());
            if (answering || (listTargets && request.target == atoms.targets)) {
                answerRequest(request);
            } else {
                unanswered.push_back(request);
            }
            std::fflush(stdout);
        }
        pollfd watched[] = {{ConnectionNumber(display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        if (poll(watched, 2, 100) < 0)
            continue;
        if (watched[1].revents == 0)
            continue;
        char buffer[4096];
        const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0)
            break;
        input.append(buffer, static_cast<size_t>(count));
        for (size_t end; (end = input.find('\n')) != std::string::npos;) {
            const std::string command = input.substr(0, end);
            input.erase(0, end + 1);
            if (command.compare(0, 7, "answer ") == 0) {
                answering = true;
                text = command.substr(7);
                for (const XSelectionRequestEvent& request : unanswered)
                    answerRequest(request);
                unanswered.clear();
            } else if (command == "hang") {
                answering = false;
            } else {
                std::fprintf(stderr, "unknown command: %s\n", command.c_str());
            }
            std::fflush(stdout);
        }
    }
    XCloseDisplay(display);
    return 0;
}
