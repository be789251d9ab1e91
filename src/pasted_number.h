// How numbers cross the clipboard: how a pasted text reads as a number to enter, and how a
// copied one is written for the user's locale. Knows nothing of the toolkit or of the window, so
// that it can be tested and fuzzed on its own.
#pragma once

#include <optional>
#include <string>

// The marks the user's locale writes numbers with, each as UTF-8 text: the decimal mark and the
// digit-group mark (empty for a locale that groups no digits).
struct NumberMarks {
    std::string decimal;
    std::string group;
};

// The most characters an entry holds besides its minus, as typing stops there: the sign change
// puts a minus before the longest entry typed.
constexpr std::size_t kPastedEntryMaxLength = 30;

// Reads a pasted text (UTF-8) as one number and returns it as an entry text, the way typing
// writes one: an optional "-", ASCII digits, at most one "." ("0.5" for ".5", "7" for "007").
// Nothing is returned for anything but one number, for a number that reads two ways under the
// marks given, and for one longer than typing allows (a minus and 30 characters): it is refused
// whole, never cut.
std::optional<std::string> pastedNumber(const std::string& text, const NumberMarks& marks);

// The text a copy of the display puts on the clipboard: the display's text, or the part of it the
// user selected, with each point written as the locale's decimal mark, so that the program it is
// pasted into reads the number as its desktop writes numbers ("0,25000" where the decimal mark is
// a comma). No group marks are added, so that nothing reads it two ways; texts without a point
// ("inf", a NaN's text, digits alone) are copied as they are. A number that a paste under the
// same marks would read otherwise (where the decimal mark is also the group mark, or holds a
// digit, as the regional settings of Windows allow) is copied with its point, as shown.
std::string copiedNumber(const std::string& shown, const NumberMarks& marks);
