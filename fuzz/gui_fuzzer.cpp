// Coverage-guided fuzzer of the calculator window: every input is a sequence of clicks and
// key presses sent to one real CalcFrame, and after every event the window's state is checked
// against the rules of the design. Any violation aborts with a message, so libFuzzer keeps the
// input that led there.
//
// Input encoding, one event after the other (make-corpus.sh writes them from readable scripts):
//   a byte B below 0x80   click on the control with id 2 + (B + 21) % 23, so the bytes 2..24
//                         click exactly the controls with those ids;
//   a byte B from 0x80    key-down on window (B - 0x80) % 25, where 0 is the frame, 1 the
//                         display and 2..24 the button with that id; three words of four bytes
//                         follow, little-endian: the raw key code (GDK's key value), the Unicode
//                         key and the hardware key code (bytes missing at the end of the input
//                         count as zeros).
// Every input starts with a click on "CLR".
#include "key_events.h"
#include "window_probe.h"

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <glib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

Probe* frame = nullptr;
wxWindow* windows[25];  // the frame, the display, then the button with id 2..24 at index 2..24

unsigned long long eventCount = 0;
unsigned long long inputCount = 0;

[[noreturn]] void fail(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "\n*** gui_fuzzer: %s\n    %s\n", what, detail.c_str());
    std::abort();
}

void assertHandler(const wxString& file, int line, const wxString& func, const wxString& cond,
                   const wxString& msg)
{
    fail("toolkit assertion failed",
         std::string(file.utf8_str()) + ":" + std::to_string(line) + " in " +
             std::string(func.utf8_str()) + ": " + std::string(cond.utf8_str()) + " " +
             std::string(msg.utf8_str()));
}

struct State {
    std::string text;
    Operation_t op;
    double memory;
    bool result;

    bool operator==(const State& other) const
    {
        return text == other.text && op == other.op && result == other.result &&
               std::memcmp(&memory, &other.memory, sizeof memory) == 0;
    }
};

const char* opName(int op)
{
    static const char* const kNames[] = {"NONE", "ADD", "SUB", "MUL", "DIV",
                                         "POW",  "ROOT", "ABS", "FACT"};
    return op >= 0 && op <= 8 ? kNames[op] : "(not an operation)";
}

std::string describe(const State& s)
{
    char memory[64];
    std::snprintf(memory, sizeof memory, "%a", s.memory);
    return "display \"" + s.text + "\", operation " + opName(s.op) + ", memory " + memory +
           (s.result ? ", showing a result" : ", entry");
}

State read()
{
    return {std::string(frame->display->GetValue().utf8_str()), frame->currentOperation,
            frame->memory, frame->showingResult};
}

void write(const State& s)
{
    frame->display->SetValue(wxString::FromUTF8(s.text));
    frame->currentOperation = s.op;
    frame->memory = s.memory;
    frame->showingResult = s.result;
}

// ---------------------------------------------------------------------------------------------
// the rules

// An entry: an optional "-", then digits with at most one point, at most 30 of them typed.
// A digit typed on a lone "0" replaces it, so no other digit follows a leading zero.
bool isEntry(const std::string& text)
{
    const std::size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
    if (text.size() - start > 30)
        return false;
    if (text.size() - start >= 2 && text[start] == '0' && text[start + 1] != '.')
        return false;
    int points = 0;
    for (std::size_t i = start; i < text.size(); ++i) {
        if (text[i] == '.')
            ++points;
        else if (text[i] < '0' || text[i] > '9')
            return false;
    }
    return points <= 1;
}

// The decimals of a shown result, worked out from the exact decimal expansion of the value:
// 4, plus, for a nonzero magnitude below 1, the position of its first nonzero decimal (the
// number of multiplications by ten that bring it to 1).
int resultDecimals(double x)
{
    if (!(std::fabs(x) < 1) || x == 0)
        return 4;
    static char exact[1200];  // the smallest double has 1074 decimals
    std::snprintf(exact, sizeof exact, "%.1100f", std::fabs(x));
    const char* digit = std::strchr(exact, '.') + 1;
    int position = 1;
    while (*digit == '0') {
        ++digit;
        ++position;
    }
    return 4 + position;
}

std::string resultText(double x)
{
    const int decimals = resultDecimals(x);
    char text[1200];
    std::snprintf(text, sizeof text, "%.*f", decimals, x);
    return text;
}

void checkStartState(const State& s, const char* after)
{
    const State start{"0", OP_NONE, 0.0, false};
    if (!(s == start))
        fail(after, "expected the start state, found " + describe(s));
}

void checkState(const State& s)
{
    if (s.op < OP_NONE || s.op > OP_FACT)
        fail("operation out of range", describe(s));
    if (!s.result) {
        if (!isEntry(s.text))
            fail("an entry that typing cannot make", describe(s));
        return;
    }
    // Only a NaN text has no point to begin with and keeps the one added (an infinity clears).
    const std::string expected = resultText(s.memory);
    const bool pointAdded = std::isnan(s.memory) && expected.find('.') == std::string::npos &&
                            s.text == expected + ".";
    if (s.text != expected && !pointAdded)
        fail("a result that is not memory formatted",
             describe(s) + "; expected \"" + expected + "\"");
}

// A two-operand key shows the result so far and waits for its own second operand.
void checkOperator(Operation_t op, const State& before, const State& after)
{
    if (!after.result || after.op != op)
        fail("an operator key left the wrong state", describe(before) + " -> " + describe(after));
}

// What each control may leave behind, whatever it computes.
void checkClick(int id, const State& before, const State& after)
{
    const bool wasResult = before.result;
    switch (id) {
    case ID_CLEAR: checkStartState(after, "CLR did not clear"); return;
    case ID_ADD: checkOperator(OP_ADD, before, after); return;
    case ID_SUB: checkOperator(OP_SUB, before, after); return;
    case ID_MUL: checkOperator(OP_MUL, before, after); return;
    case ID_DIV: checkOperator(OP_DIV, before, after); return;
    case ID_POW: checkOperator(OP_POW, before, after); return;
    case ID_SQR: checkOperator(OP_ROOT, before, after); return;
    case ID_EQU:
    case ID_ABS:
    case ID_FACT:
        if (!after.result || after.op != OP_NONE)
            fail("=, |X| or X! left something pending",
                 describe(before) + " -> " + describe(after));
        return;
    case ID_CE:
        if (wasResult) {
            checkStartState(after, "backspace over a result did not clear");
            return;
        }
        break;
    default: break;
    }
    // Entry keys: digits, point, sign and backspace on an entry. They keep the pending
    // operation and memory unless they clear them fully.
    const bool cleared = after.op == OP_NONE && after.memory == 0 && !std::signbit(after.memory);
    if (!cleared && (after.op != before.op || std::memcmp(&after.memory, &before.memory,
                                                          sizeof after.memory) != 0))
        fail("an entry key changed the calculation", describe(before) + " -> " + describe(after));
    if (id == ID_DEC) {
        if (after.result && (!wasResult || after.op != before.op))
            fail("the point made a result", describe(before) + " -> " + describe(after));
    } else if (after.result) {
        fail("an entry key left a result shown", describe(before) + " -> " + describe(after));
    }
}

// ---------------------------------------------------------------------------------------------
// events

void click(int id)
{
    clickButton(frame, id);
    ++eventCount;
}

// The digit, 0 to 9, that a key value is, or -1: 0 to 9, the Thai digits (X's Thai_leksun ..
// Thai_lekkao) and, among the values that stand for a Unicode character, every decimal digit of
// any script. The keypad's own values (KP_0 .. KP_9) are keys of their own.
int digitOfValue(std::uint32_t raw)
{
    if (raw >= 0x30 && raw <= 0x39)
        return static_cast<int>(raw - 0x30);
    if (raw >= 0xdf0 && raw <= 0xdf9)
        return static_cast<int>(raw - 0xdf0);
    if ((raw & 0xff000000) == 0x01000000)
        return g_unichar_digit_value(raw & 0x00ffffff);
    return -1;
}

// The control a key stands for on GTK, or 0 for a key that does nothing. Keypad digits go by
// their key value first, then every other key value that is a digit, then the main keyboard's
// digit keys: the fuzzing display keeps the US layout, whose number row has the hardware codes
// 10 to 19 (1 .. 9, 0). Then the keypad operators, Backspace and both Enter keys by key value,
// and last the keypad's decimal key (hardware code 91) by its code, whatever it sends. A key
// sending a function key's value (0xff00 .. 0xffff) is never a digit key nor the keypad's
// decimal key by its code.
int controlForKey(std::uint32_t raw, std::uint32_t hardware)
{
    static const int kDigits[] = {ID_NUM0, ID_NUM1, ID_NUM2, ID_NUM3, ID_NUM4,
                                  ID_NUM5, ID_NUM6, ID_NUM7, ID_NUM8, ID_NUM9};
    const bool functionKey = raw >= 0xff00 && raw <= 0xffff;
    if (raw >= 0xffb0 && raw <= 0xffb9)  // KP_0 .. KP_9
        return kDigits[raw - 0xffb0];
    if (const int digit = digitOfValue(raw); digit >= 0)
        return kDigits[digit];
    if (hardware >= 10 && hardware <= 19 && !functionKey)
        return kDigits[(hardware - 9) % 10];
    switch (raw) {
    case 0xffaa: return ID_MUL;  // KP_Multiply
    case 0xffab: return ID_ADD;  // KP_Add
    case 0xffad: return ID_SUB;  // KP_Subtract
    case 0xffae: return ID_DEC;  // KP_Decimal
    case 0xffac: return ID_DEC;  // KP_Separator
    case 0xffaf: return ID_DIV;  // KP_Divide
    case 0xff08: return ID_CE;   // BackSpace
    case 0xff0d: return ID_EQU;  // Return
    case 0xff8d: return ID_EQU;  // KP_Enter
    default: return hardware == 91 && !functionKey ? ID_DEC : 0;
    }
}

// A key acts exactly as a click on the control it stands for, and nothing else does anything;
// every key-down is consumed, whichever window it is pressed on.
void key(int window, std::uint32_t raw, std::int32_t unicode, std::uint32_t hardware)
{
    const State before = read();
    wxWindow* target = windows[window];
    const bool consumed = sendKeyDown(target, raw, static_cast<wxChar>(unicode), hardware);
    ++eventCount;
    const State after = read();

    char keyText[128];
    std::snprintf(keyText, sizeof keyText, "key 0x%x, character 0x%x, hardware code %u on window %d",
                  raw, static_cast<unsigned>(unicode), hardware, window);
    if (!consumed)
        fail("a key-down was not consumed", keyText);
    const int control = controlForKey(raw, hardware);
    if (control == 0) {
        if (!(after == before))
            fail("a key that does nothing changed the state",
                 std::string(keyText) + ": " + describe(before) + " -> " + describe(after));
        return;
    }
    write(before);
    click(control);
    const State clicked = read();
    if (!(after == clicked))
        fail("a key did not act as its button",
             std::string(keyText) + " from " + describe(before) + ": the key gave " +
                 describe(after) + ", the button " + describe(clicked));
    checkClick(control, before, after);
}

std::uint32_t read32(const std::uint8_t* data, std::size_t size, std::size_t& at)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i, ++at)
        value |= static_cast<std::uint32_t>(at < size ? data[at] : 0) << (8 * i);
    return value;
}

void printCounts()
{
    std::fprintf(stderr, "gui_fuzzer: %llu events in %llu inputs\n", eventCount, inputCount);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The toolkit gets the program name alone: the fuzzer's own flags are not for it.
    static int toolkitArgc = 1;
    static char* toolkitArgv[] = {(*argc > 0 ? (*argv)[0] : const_cast<char*>("gui_fuzzer")),
                                  nullptr};
    wxSetAssertHandler(assertHandler);
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(toolkitArgc, toolkitArgv)) {
        std::fprintf(stderr,
                     "gui_fuzzer: the toolkit did not start: no display? run under xvfb-run\n");
        std::exit(1);
    }
    wxTheApp->CallOnInit();
    delete wxLog::SetActiveTarget(new wxLogStderr);

    frame = openWindow();
    if (frame == nullptr)
        fail("the window was never shown", "");
    windows[0] = frame;
    windows[1] = frame->display;
    for (int id = ID_NUM1; id <= ID_SGN; ++id) {
        windows[id] = frame->FindWindow(id);
        if (!windows[id] || windows[id]->GetParent() != frame)
            fail("no button", "id " + std::to_string(id));
    }
    std::atexit(printCounts);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ++inputCount;
    click(ID_CLEAR);
    checkStartState(read(), "the first CLR did not clear");

    std::size_t at = 0;
    while (at < size) {
        const std::uint8_t selector = data[at++];
        if (selector < 0x80) {
            const int id = 2 + (selector + 21) % 23;
            const State before = read();
            click(id);
            const State after = read();
            checkState(after);
            checkClick(id, before, after);
        } else {
            const int window = (selector - 0x80) % 25;
            const std::uint32_t raw = read32(data, size, at);
            const std::int32_t unicode = static_cast<std::int32_t>(read32(data, size, at));
            const std::uint32_t hardware = read32(data, size, at);
            key(window, raw, unicode, hardware);
            checkState(read());
        }
    }
    // Let the toolkit catch up now and then, as its main loop would between presses.
    if (inputCount % 256 == 0)
        wxTheApp->ProcessPendingEvents();
    return 0;
}
