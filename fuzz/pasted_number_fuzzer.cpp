// Fuzzer of the reading of pasted text, which comes from any other program: whatever the text
// and the locale's marks, the reading returns, and what it accepts is an entry typing could
// have written: an optional "-", ASCII digits and at most one ".", at most 30 characters, that
// the display's own reading (wxString::ToDouble) reads whole, that reads back as itself when
// pasted again, and that a copy of it writes so that a paste under the same marks reads it back
// as itself, wherever the entry as shown, with its point, would.
//
// Input encoding: a byte B, then the pasted text. B modulo 8 picks the locale's marks: 0 to 5
// those of C, en_US, cs_CZ, de_DE, fr_FR and de_CH; 6 and 7 marks of the input's own, given by
// two more bytes with their lengths (modulo 5) and then their bytes, before the text.
#include "pasted_number.h"

#include <wx/string.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const NumberMarks kMarks[] = {
    {".", ""},
    {".", ","},
    {",", "\u00a0"},
    {",", "."},
    {",", "\u202f"},
    {".", "\u2019"},
};

unsigned long long readCount = 0;
unsigned long long acceptedCount = 0;

void printCounts()
{
    std::fprintf(stderr, "pasted_number_fuzzer: %llu texts read, %llu accepted\n", readCount,
                 acceptedCount);
}

[[noreturn]] void fail(const char* what, const std::string& text, const std::string& entry)
{
    std::fprintf(stderr, "\n*** pasted_number_fuzzer: %s\n    text (%zu bytes) gave \"%s\"\n",
                 what, text.size(), entry.c_str());
    std::abort();
}

bool isEntryText(const std::string& entry)
{
    std::size_t at = entry.compare(0, 1, "-") == 0 ? 1 : 0;
    const std::size_t digitsFrom = at;
    while (at < entry.size() && entry[at] >= '0' && entry[at] <= '9')
        ++at;
    if (at == digitsFrom)
        return false;
    if (at < entry.size() && entry[at] == '.')
        ++at;
    while (at < entry.size() && entry[at] >= '0' && entry[at] <= '9')
        ++at;
    return at == entry.size();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::atexit(printCounts);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const char* bytes = reinterpret_cast<const char*>(data);
    std::size_t at = 1;
    NumberMarks marks;
    const unsigned choice = data[0] % 8;
    if (choice < 6) {
        marks = kMarks[choice];
    } else {
        if (size < 3)
            return 0;
        const std::size_t decimalLength = data[1] % 5, groupLength = data[2] % 5;
        at = 3;
        if (size - at < decimalLength + groupLength)
            return 0;
        marks.decimal.assign(bytes + at, decimalLength);
        marks.group.assign(bytes + at + decimalLength, groupLength);
        at += decimalLength + groupLength;
    }
    const std::string text(bytes + at, size - at);

    ++readCount;
    const std::optional<std::string> entry = pastedNumber(text, marks);
    if (!entry)
        return 0;
    ++acceptedCount;
    if (entry->size() - (entry->front() == '-') > kPastedEntryMaxLength)
        fail("an entry longer than typing allows", text, *entry);
    if (!isEntryText(*entry))
        fail("not an entry text", text, *entry);
    double value = 0;
    if (!wxString(*entry).ToDouble(&value))
        fail("an entry the display does not read", text, *entry);
    if (pastedNumber(*entry, kMarks[0]) != entry)
        fail("an entry that does not read back as itself", text, *entry);
    const std::string copied = copiedNumber(*entry, marks);
    if (pastedNumber(*entry, marks) == entry && pastedNumber(copied, marks) != entry)
        fail("a copy that does not paste back as the same number", text, copied);
    return 0;
}
