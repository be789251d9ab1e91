#include "pasted_number.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

namespace {

// The first code point of every run of ten decimal digits, 0 to 9, that Unicode has (the
// characters of general category Nd, Unicode 14): the ASCII digits, those of other scripts, the
// fullwidth and the mathematical ones. A pasted number may be written in any one of them.
// Made with Python: [c for c in range(0x110000) if unicodedata.category(chr(c)) == "Nd"
// and unicodedata.digit(chr(c)) == 0].
constexpr char32_t kDigitZeros[] = {
    0x0030,  0x0660,  0x06F0,  0x07C0,  0x0966,  0x09E6,  0x0A66,  0x0AE6,  0x0B66,  0x0BE6,
    0x0C66,  0x0CE6,  0x0D66,  0x0DE6,  0x0E50,  0x0ED0,  0x0F20,  0x1040,  0x1090,  0x17E0,
    0x1810,  0x1946,  0x19D0,  0x1A80,  0x1A90,  0x1B50,  0x1BB0,  0x1C40,  0x1C50,  0xA620,
    0xA8D0,  0xA900,  0xA9D0,  0xA9F0,  0xAA50,  0xABF0,  0xFF10,  0x104A0, 0x10D30, 0x11066,
    0x110F0, 0x11136, 0x111D0, 0x112F0, 0x11450, 0x114D0, 0x11650, 0x116C0, 0x11730, 0x118E0,
    0x11950, 0x11C50, 0x11D50, 0x11DA0, 0x16A60, 0x16AC0, 0x16B50, 0x1D7CE, 0x1D7D8, 0x1D7E2,
    0x1D7EC, 0x1D7F6, 0x1E140, 0x1E2F0, 0x1E950, 0x1FBF0,
};

constexpr char32_t kMinusSign = 0x2212;  // what typeset text writes for "-"

// No number that makes an entry of 30 characters spans more code points than this between its
// first and last character, group marks included; a longer text is refused unread.
constexpr std::size_t kMaxSpan = 4 * kPastedEntryMaxLength;

// The code point starting at text[at], and where the next one starts; nothing for a byte
// sequence that is not UTF-8 (overlong forms, surrogates and values past U+10FFFF included).
struct Decoded {
    char32_t point;
    std::size_t next;
};

std::optional<Decoded> decode(const std::string& text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(at);
    if (lead < 0x80)
        return Decoded{lead, at + 1};
    std::size_t length;
    char32_t point;
    char32_t smallest;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, point = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, point = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, point = lead & 0x07, smallest = 0x10000;
    } else {
        return std::nullopt;
    }
    if (text.size() - at < length)
        return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return std::nullopt;
        point = point << 6 | (byte(at + i) & 0x3F);
    }
    if (point < smallest || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
        return std::nullopt;
    return Decoded{point, at + length};
}

// White space that may surround a pasted number: the ASCII controls that break lines and
// tabulate, and Unicode's space separators.
bool isSpace(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// The spaces that group digits: a locale that groups with one of them has its numbers copied
// with another as often (a plain space typed, a no-break space from a spreadsheet).
bool isGroupingSpace(char32_t c)
{
    return c == 0x20 || c == 0xA0 || c == 0x2007 || c == 0x2009 || c == 0x202F;
}

bool isGroupingSpace(const std::string& mark)
{
    const std::optional<Decoded> d = mark.empty() ? std::nullopt : decode(mark, 0);
    return d && d->next == mark.size() && isGroupingSpace(d->point);
}

// The first code point of the run of ten digits c belongs to, or nothing when c is no digit.
std::optional<char32_t> digitZero(char32_t c)
{
    const auto after = std::upper_bound(std::begin(kDigitZeros), std::end(kDigitZeros), c);
    if (after == std::begin(kDigitZeros) || c - *(after - 1) > 9)
        return std::nullopt;
    return *(after - 1);
}

// A mark between two runs of digits, and what it can be.
struct Separator {
    std::string text;
    bool decimal;  // the locale's decimal mark, or the point
    bool group;    // the locale's group mark (any grouping space where that is a space)
};

// The digits read as grouped in threes, each group after the first by a mark of the same text:
// groups[0] holds one to three digits, the others three.
bool groupedInThrees(const std::vector<std::string>& groups, const std::vector<Separator>& marks)
{
    if (marks.empty())
        return true;
    if (groups[0].empty() || groups[0].size() > 3)
        return false;
    for (std::size_t i = 0; i < marks.size(); ++i)
        if (!marks[i].group || marks[i].text != marks[0].text || groups[i + 1].size() != 3)
            return false;
    return true;
}

}  // namespace

std::optional<std::string> pastedNumber(const std::string& text, const NumberMarks& marks)
{
    // The span between the surrounding white space, in bytes.
    std::size_t begin = std::string::npos, end = 0, span = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::optional<Decoded> d = decode(text, at);
        if (!d)
            return std::nullopt;
        if (!isSpace(d->point)) {
            if (begin == std::string::npos)
                begin = at;
            end = d->next;
        }
        if (begin != std::string::npos && ++span > kMaxSpan && !isSpace(d->point))
            return std::nullopt;
        at = d->next;
    }
    if (begin == std::string::npos)
        return std::nullopt;

    std::size_t at = begin;
    bool negative = false;
    if (const std::optional<Decoded> d = decode(text, at); d->point == '-' || d->point == kMinusSign) {
        negative = true;
        at = d->next;
    }

    // Runs of digits, as ASCII, and the marks between them: groups[i] comes before separators[i].
    const bool spaceGroups = isGroupingSpace(marks.group);
    const auto startsWith = [&](const std::string& mark) {
        return !mark.empty() && text.compare(at, mark.size(), mark) == 0;
    };
    std::vector<std::string> groups(1);
    std::vector<Separator> separators;
    std::optional<char32_t> script;  // the zero of the digits read so far
    std::size_t digits = 0;
    while (at < end) {
        const Decoded d = *decode(text, at);
        if (const std::optional<char32_t> zero = digitZero(d.point)) {
            if (script && *script != *zero)
                return std::nullopt;  // digits of two scripts: no number anyone writes
            script = zero;
            if (++digits > kPastedEntryMaxLength)
                return std::nullopt;
            groups.back() += static_cast<char>('0' + (d.point - *zero));
            at = d.next;
            continue;
        }
        Separator mark{"", false, false};
        for (const std::string& candidate : {marks.decimal, std::string("."), marks.group}) {
            if (startsWith(candidate) && candidate.size() > mark.text.size())
                mark.text = candidate;
        }
        if (mark.text.empty() && spaceGroups && isGroupingSpace(d.point))
            mark.text = text.substr(at, d.next - at);
        if (mark.text.empty())
            return std::nullopt;
        mark.decimal = mark.text == marks.decimal || mark.text == ".";
        mark.group = mark.text == marks.group || (spaceGroups && isGroupingSpace(mark.text));
        at += mark.text.size();
        separators.push_back(mark);
        groups.emplace_back();
        if (separators.size() > kPastedEntryMaxLength)
            return std::nullopt;
    }
    if (digits == 0)
        return std::nullopt;

    // Two readings: every mark groups digits, or the last one is the decimal mark and those
    // before it group the integer part. A number that reads both ways is refused.
    const bool wholeNumber = groupedInThrees(groups, separators);
    bool withDecimal = false;
    if (!separators.empty() && separators.back().decimal) {
        const std::vector<Separator> groupMarks(separators.begin(), separators.end() - 1);
        withDecimal = groupedInThrees(groups, groupMarks) &&
                      std::none_of(groupMarks.begin(), groupMarks.end(), [&](const Separator& s) {
                          return s.text == separators.back().text;
                      });
    }
    if (wholeNumber == withDecimal)
        return std::nullopt;

    // The entry that typing the number writes: leading zeros dropped, "0" before a bare point.
    const std::size_t integerGroups = withDecimal ? groups.size() - 1 : groups.size();
    std::string integer;
    for (std::size_t i = 0; i < integerGroups; ++i)
        integer += groups[i];
    integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size()));
    std::string entry = negative ? "-" : "";
    entry += integer.empty() ? "0" : integer;
    if (withDecimal)
        entry += "." + groups.back();
    // The pasted number's own characters (not its group marks) count as well as the entry's;
    // the minus comes on top, as the sign change puts it before the longest entry typed.
    if (digits + withDecimal > kPastedEntryMaxLength ||
        entry.size() - negative > kPastedEntryMaxLength)
        return std::nullopt;
    return entry;
}

std::string copiedNumber(const std::string& shown, const NumberMarks& marks)
{
    std::string copied;
    for (const char c : shown) {
        if (c == '.')
            copied += marks.decimal;
        else
            copied += c;
    }
    // A number a paste takes must paste back as itself.
    if (const std::optional<std::string> entry = pastedNumber(shown, NumberMarks{".", ""}))
        if (pastedNumber(copied, marks) != entry)
            return shown;
    return copied;
}
