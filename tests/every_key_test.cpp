// Key codes sent as key-downs to the 25 windows the keyboard is bound on: the keys of the
// keyboard table act, each once, and every other key leaves the display and the state exactly as
// they were. Key values and characters are swept alone (every one on the display, the table's
// and a sample of the rest on the other windows), and then every key of the test server's
// keyboard (the US layout) with its hardware code, plain and shifted, on every window.
#include "calc_probe.h"
#include "gui.h"
#include "key_events.h"

#include "yield_until.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/utils.h>

#include <gtk/gtk.h>

#include <cstdint>
#include <string>
#include <vector>

// The table below holds GDK key values: the sweep is for the GTK port.
#ifdef __WXGTK__
namespace {

struct State {
    wxString shown;
    Operation_t op;
    bool result;
    double memory;
};

// Every key is pressed on the entry "12" with 4 / pending, where each acting key shows: a
// second digit, point or backspace changes the text again, and a second operator or Enter
// reads back the rounded "0.33333" instead of keeping 4 / 12.
const State kStart{"12", OP_DIV, false, 4};
const State kQuotientShown{"0.33333", OP_NONE, true, 4.0 / 12.0};

// GDK key values of the keys that act, written out here rather than taken from the program.
constexpr wxUint32 kKeypad0 = 0xffb0;    // KP_0 .. KP_9 = 0xffb9
constexpr wxUint32 kDigit0 = 0x30;       // 0 .. 9 = 0x39
constexpr wxUint32 kThaiDigit0 = 0xdf0;  // Thai_leksun .. Thai_lekkao = 0xdf9
constexpr wxUint32 kNoKey = 0;           // X's NoSymbol: characters are sent with it
const struct {
    wxUint32 raw;
    State effect;
} kRawKeys[] = {
    {0xffaa, {kQuotientShown.shown, OP_MUL, true, kQuotientShown.memory}},  // KP_Multiply
    {0xffab, {kQuotientShown.shown, OP_ADD, true, kQuotientShown.memory}},  // KP_Add
    {0xffad, {kQuotientShown.shown, OP_SUB, true, kQuotientShown.memory}},  // KP_Subtract
    {0xffaf, {kQuotientShown.shown, OP_DIV, true, kQuotientShown.memory}},  // KP_Divide
    {0xffae, {"12.", OP_DIV, false, 4}},                                    // KP_Decimal
    {0xffac, {"12.", OP_DIV, false, 4}},                                    // KP_Separator
    {0xff08, {"1", OP_DIV, false, 4}},                                      // BackSpace
    {0xff0d, kQuotientShown},                                               // Return
    {0xff8d, kQuotientShown},                                               // KP_Enter
};

bool operator==(const State& a, const State& b)
{
    return a.shown == b.shown && a.op == b.op && a.result == b.result && a.memory == b.memory;
}

std::string describe(const State& s)
{
    return "\"" + std::string(s.shown.utf8_str()) + "\" op " + std::to_string(s.op) +
           (s.result ? " result" : " entry") + " memory " + std::to_string(s.memory);
}

TEST(EveryKey, OnlyTheKeysOfTheTableActEachOnce)
{
    // The expected effect of each raw code (with no character); nullptr where nothing may
    // change. A key value that is a digit types it: the keypad's, 0 to 9, and Thai_leksun ..
    // Thai_lekkao, the only other digits among the values below 0x10000. A character alone (with
    // no key value) changes nothing: the main keyboard's digits are keys, found by their key
    // values and hardware codes.
    std::vector<const State*> byRaw(0x10000, nullptr);
    State digitTyped[10];
    for (int d = 0; d < 10; ++d) {
        digitTyped[d] = {kStart.shown + wxString::Format("%d", d), OP_DIV, false, 4};
        byRaw[kKeypad0 + d] = &digitTyped[d];
        byRaw[kDigit0 + d] = &digitTyped[d];
        byRaw[kThaiDigit0 + d] = &digitTyped[d];
    }
    for (const auto& key : kRawKeys)
        byRaw[key.raw] = &key.effect;

    Probe* frame = new Probe;
    frame->Show();
    ASSERT_TRUE(yieldUntil([&] { return frame->IsShownOnScreen(); }));
    std::vector<wxWindow*> windows{frame};
    for (wxWindow* child : frame->GetChildren())
        windows.push_back(child);
    ASSERT_EQ(25u, windows.size());

    auto read = [&] {
        return State{frame->display->GetValue(), frame->currentOperation, frame->showingResult,
                     frame->memory};
    };
    auto reset = [&] {
        frame->display->SetValue(kStart.shown);
        frame->currentOperation = kStart.op;
        frame->showingResult = kStart.result;
        frame->memory = kStart.memory;
    };

    std::vector<std::string> failures;  // the first few, in full
    long failed = 0;
    auto press = [&](wxWindow* target, wxUint32 raw, wxChar character, const State* expected,
                     wxUint32 hardware = 0) {
        const bool consumed = sendKeyDown(target, raw, character, hardware);
        const State after = read();
        const State& want = expected ? *expected : kStart;
        if ((!consumed || !(after == want)) && ++failed <= 20) {
            failures.push_back(wxString::Format("key 0x%x, character 0x%x, hardware code %u on "
                                                "window %d (%s): ",
                                                raw, static_cast<unsigned>(character), hardware,
                                                target->GetId(), target->GetLabel())
                                   .utf8_string() +
                               (consumed ? "" : "not consumed; ") + "expected " +
                               describe(want) + ", got " + describe(after));
        }
        if (!(after == kStart))
            reset();
    };

    // Every key value and character on the display, the one control that is no button, where a
    // key let past the handlers would be typed; the frame and the buttons, which the same
    // handler serves, get the keys of the table and every 61st of the rest, each window from
    // another start, so that between them they cover the codes several times over.
    reset();
    for (size_t w = 0; w < windows.size(); ++w) {
        wxWindow* target = windows[w];
        const wxUint32 stride = target == frame->display ? 1 : 61;
        const wxUint32 first = stride == 1 ? 0 : static_cast<wxUint32>(w * 7 % stride);
        for (wxUint32 raw = first; raw <= 0xffff; raw += stride)
            press(target, raw, 0, byRaw[raw]);
        if (stride != 1)
            for (wxUint32 raw = 0; raw <= 0xffff; ++raw)
                if (byRaw[raw] != nullptr && raw % stride != first)
                    press(target, raw, 0, byRaw[raw]);
        for (wxUint32 character = first == 0 ? stride : first; character <= 0xffff;
             character += stride)
            press(target, kNoKey, static_cast<wxChar>(character), nullptr);
    }

    // Every key of the keyboard, plain and shifted, as the toolkit reports a press of it: its
    // hardware code and the key value it sends. The number row (X key codes 10 to 19) types 1 to
    // 9 and 0 both ways; every other key acts only by its key value, as above.
    GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_display_get_default());
    for (guint hardware = 8; hardware <= 255; ++hardware) {
        GdkKeymapKey* keys = nullptr;
        guint* values = nullptr;
        gint count = 0;
        if (!gdk_keymap_get_entries_for_keycode(keymap, hardware, &keys, &values, &count))
            continue;
        for (gint i = 0; i < count; ++i) {
            if (keys[i].group != 0 || keys[i].level > 1)
                continue;
            const State* expected = hardware >= 10 && hardware <= 19 ? &digitTyped[(hardware - 9) % 10]
                                    : values[i] <= 0xffff                 ? byRaw[values[i]]
                                                                          : nullptr;
            for (wxWindow* target : windows)
                press(target, values[i], 0, expected, hardware);
        }
        g_free(keys);
        g_free(values);
    }
    for (const std::string& failure : failures)
        ADD_FAILURE() << failure;
    EXPECT_EQ(0, failed) << "keys that did not act as the table says";

    delete frame;
    wxYield();
}

}  // namespace
#endif  // __WXGTK__
