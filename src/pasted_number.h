// How text from the clipboard reads as a number to enter: knows nothing of the toolkit or of
// the window, so that it can be tested and fuzzed on its own.
#pragma once

#include <optional>
#include <string>

// The marks the user's locale writes numbers with, each as UTF-8 text: the decimal mark and the
// digit-group mark (empty for a locale that groups no digits).
struct NumberMarks {
    std::string decimal;
    std::string group;
};

// The most characters an entry holds, as typing stops there.
constexpr std::size_t kPastedEntryMaxLength = 30;

// Reads a pasted text (UTF-8) as one number and returns it as an entry text, the way typing
// writes one: an optional "-", ASCII digits, at most one "." ("0.5" for ".5", "7" for "007").
// Nothing is returned for anything but one number, for a number that reads two ways under the
// marks given, and for one longer than typing allows: it is refused whole, never cut.
std::optional<std::string> pastedNumber(const std::string& text, const NumberMarks& marks);
