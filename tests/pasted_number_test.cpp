// What a pasted text reads as, under the marks of the locales people use: one table of texts,
// friendly and hostile, and the entry each makes or its refusal; and what a copy of the display
// writes under the same marks, which a paste reads back.
#include "pasted_number.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The marks of a few locales, as the C library gives them.
const NumberMarks kC{".", ""};
// The decimal mark comes first, then the grouping mark. Groups count only in threes after a first
// group of one to three digits and before the point: "1,234.5" enters 1234.5, while "3,14" and
// "1234,567" are refused.
const NumberMarks kEnglish{".", ","};          // en_US
// Other spaces group here too, since people type a plain one, but one number must keep to one
// kind: "1 234 567,25" enters 1234567.25 and a plain space mixed with a no-break one is refused.
// The point, which groups nothing here, still reads as a decimal in "3.14".
const NumberMarks kCzech{",", "\u00a0"};       // cs_CZ: a no-break space groups
// The point groups here, so "1.234" could mean 1234 or 1.234 and is refused rather than guessed.
// "3.14" cannot be a group and "1.234.567" cannot be a decimal, so each of those has one reading.
const NumberMarks kGerman{",", "."};           // de_DE
const NumberMarks kFrench{",", "\u202f"};      // fr_FR: a narrow no-break space groups
// In UTF-8 this mark takes three bytes, so a reader that compared single chars would miss it.
const NumberMarks kSwiss{".", "\u2019"};       // de_CH: a right single quotation mark groups

// A null pointer stands apart from every text an entry could have, the empty one included.
constexpr const char* kRefused = nullptr;

TEST(PastedNumber, Table)
{
    const std::string kMegabyte(1 << 20, '1');
    const std::string kSpaces(1 << 20, ' ');
    const struct {
        const char* label;
        std::string text;
        const NumberMarks& marks;
        const char* entry;  // kRefused when nothing is entered
    } kCases[] = {
        // plain numbers, as typing writes them
        {"digits", "42", kC, "42"},
        {"a decimal", "3.14", kC, "3.14"},
        {"negative", "-12.5", kC, "-12.5"},
        {"typeset minus sign", "\u22127", kC, "-7"},
        {"zero", "0", kC, "0"},
        {"negative zero", "-0", kC, "-0"},
        {"leading zeros dropped, as typing drops them", "007", kC, "7"},
        {"negative leading zeros", "-000", kC, "-0"},
        {"zero before the point kept", "00.50", kC, "0.50"},
        {"bare point gets its zero", ".5", kC, "0.5"},
        {"negative bare point", "-.5", kC, "-0.5"},
        {"trailing point, as typed", "5.", kC, "5."},
        {"white space around", " \t 42 \r\n", kC, "42"},
        {"no-break spaces around", "\u00a0\u202f-1.5\u3000", kC, "-1.5"},
        {"30 characters", "123456789012345678901234567890", kC, "123456789012345678901234567890"},
        {"30 with minus and point", "-1234567890123456789012345678.", kC,
         "-1234567890123456789012345678."},
        {"a minus and 30 digits, as the sign change makes of the longest entry",
         "-123456789012345678901234567890", kC, "-123456789012345678901234567890"},
        {"a minus, 28 digits, a point and a decimal", "-1234567890123456789012345678.5", kC,
         "-1234567890123456789012345678.5"},
        // the locale's marks
        {"Czech decimal comma", "3,14", kCzech, "3.14"},
        {"Czech grouping", "1\u00a0234,5", kCzech, "1234.5"},
        {"Czech grouping typed with spaces", "1 234 567,25", kCzech, "1234567.25"},
        {"Czech grouping with narrow spaces", "1\u202f234", kCzech, "1234"},
        {"Czech point still a decimal", "3.14", kCzech, "3.14"},
        {"Czech point after groups", "1 234.5", kCzech, "1234.5"},
        {"Czech comma then point", "1,234.5", kCzech, kRefused},
        {"Czech spaces of two kinds", "1 234\u00a0567", kCzech, kRefused},
        {"Czech space not in threes: two numbers", "12 34", kCzech, kRefused},
        {"English grouping", "1,234.5", kEnglish, "1234.5"},
        {"English grouping alone", "1,234,567", kEnglish, "1234567"},
        {"English comma not in threes", "3,14", kEnglish, kRefused},
        {"English groups after the point", "1.234,567", kEnglish, kRefused},
        {"English first group too long", "1234,567", kEnglish, kRefused},
        {"English empty group", "1,,234", kEnglish, kRefused},
        {"English space is no group mark", "1 234", kEnglish, kRefused},
        {"German grouping and comma", "1.234,5", kGerman, "1234.5"},
        {"German point reads two ways", "1.234", kGerman, kRefused},
        {"German point that cannot group", "3.14", kGerman, "3.14"},
        {"German two points group", "1.234.567", kGerman, "1234567"},
        {"German group and decimal the same mark", "1.234.5", kGerman, kRefused},
        {"German comma", "1,234", kGerman, "1.234"},
        {"French narrow space", "12\u202f345,678", kFrench, "12345.678"},
        {"French plain space", "12 345", kFrench, "12345"},
        {"Swiss quotation mark", "1\u2019234.5", kSwiss, "1234.5"},
        {"C locale groups nothing", "1,234", kC, kRefused},
        {"grouping marks count not against the limit", "123,456,789,012,345,678,901,234,567,890",
         kEnglish, "123456789012345678901234567890"},
        // digits of other scripts, all of one script
        {"Arabic-Indic digits", "\u0661\u0662\u0663", kC, "123"},
        {"Devanagari decimal", "\u0969.\u0967\u096a", kC, "3.14"},
        {"fullwidth digits", "\uff14\uff12", kC, "42"},
        {"mathematical bold digits", "\U0001d7cf\U0001d7ce", kC, "10"},
        {"digits of two scripts", "1\u0662", kC, kRefused},
        {"two runs of mathematical digits", "\U0001d7cf\U0001d7d8", kC, kRefused},
        {"superscript is no digit", "2\u00b2", kC, kRefused},
        // what is not one number
        {"empty", "", kC, kRefused},
        {"white space alone", " \n\t", kC, kRefused},
        {"lone minus", "-", kC, kRefused},
        {"lone point", ".", kC, kRefused},
        {"lone comma under a comma locale", ",", kCzech, kRefused},
        {"minus and point", "-.", kC, kRefused},
        {"two minus signs", "--5", kC, kRefused},
        {"trailing minus", "5-", kC, kRefused},
        {"minus apart from the digits", "- 5", kC, kRefused},
        {"plus sign", "+5", kC, kRefused},
        {"an expression", "2+3", kC, kRefused},
        {"two numbers", "1 2", kC, kRefused},
        {"two numbers on two lines", "1\n2", kC, kRefused},
        {"two points", "1.2.3", kC, kRefused},
        {"two marks in a row", "1..2", kC, kRefused},
        {"exponent", "1e5", kC, kRefused},
        {"capital exponent", "1E+5", kC, kRefused},
        {"infinity", "inf", kC, kRefused},
        {"not a number", "nan", kC, kRefused},
        {"hexadecimal", "0x10", kC, kRefused},
        {"letters", "abc", kC, kRefused},
        {"currency", "$5", kC, kRefused},
        {"percent", "5%", kC, kRefused},
        {"31 digits", "1234567890123456789012345678901", kC, kRefused},
        {"a minus and 31 digits", "-1234567890123456789012345678901", kC, kRefused},
        {"a minus and 30 characters that need a 31st, a zero before the point",
         "-.12345678901234567890123456789", kC, kRefused},
        {"30 characters that need a 31st, a zero before the point",
         ".12345678901234567890123456789", kC, kRefused},
        {"31 characters of zeros", "0000000000000000000000000000001", kC, kRefused},
        // hostile texts
        {"a megabyte of digits", kMegabyte, kC, kRefused},
        {"a number in a megabyte of spaces", kSpaces + "42" + kSpaces, kC, "42"},
        {"a megabyte of spaces and two numbers", "1" + kSpaces + "2", kC, kRefused},
        {"a NUL inside", std::string("4\0" "2", 3), kC, kRefused},
        {"a NUL after", std::string("42\0", 3), kC, kRefused},
        {"escape sequence", "\x1b[31m42", kC, kRefused},
        {"backspace", "4\b2", kC, kRefused},
        {"right-to-left mark", "\u200f42", kC, kRefused},
        {"zero-width space", "4\u200b2", kC, kRefused},
        {"not UTF-8", "4\xff" "2", kC, kRefused},
        {"cut UTF-8 sequence", "42\xe2\x80", kC, kRefused},
        {"overlong digit", "\xc0\xb1", kC, kRefused},
        {"surrogate", "\xed\xa0\x80" "1", kC, kRefused},
        {"past U+10FFFF", "\xf4\x90\x80\x80", kC, kRefused},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        const std::optional<std::string> entry = pastedNumber(c.text, c.marks);
        if (c.entry == kRefused)
            EXPECT_FALSE(entry.has_value()) << "entered " << *entry;
        else
            EXPECT_EQ(std::optional<std::string>(c.entry), entry);
    }
}

// The display's texts, results and entries, as a copy writes them under each locale's marks, and
// each read back by a paste under the same marks as the entry typing it would write: the same
// number. Where a paste would read the copy otherwise, the number keeps its point.
TEST(CopiedNumber, Table)
{
    const NumberMarks kCommaGroupsToo{",", ","};  // regional settings set so by hand
    const NumberMarks kDigitDecimal{"0", ""};
    const NumberMarks kEmptyDecimal{"", "."};
    const NumberMarks kGroupStartsAsDecimal{"x", "x3"};
    const struct {
        const char* shown;
        const NumberMarks& marks;
        const char* copied;
        const char* pasted;  // the entry the copied text pastes as
    } kCases[] = {
        {"0.25000", kC, "0.25000", "0.25000"},
        {"0.25000", kEnglish, "0.25000", "0.25000"},
        {"0.25000", kCzech, "0,25000", "0.25000"},
        {"0.25000", kGerman, "0,25000", "0.25000"},
        {"0.25000", kFrench, "0,25000", "0.25000"},
        {"0.25000", kSwiss, "0.25000", "0.25000"},
        // no group marks: the German point and the English comma would read 1.250 as 1250
        {"1234567.250", kGerman, "1234567,250", "1234567.250"},
        {"1234567.250", kEnglish, "1234567.250", "1234567.250"},
        {"1234567.250", kCzech, "1234567,250", "1234567.250"},
        {"-12.5", kCzech, "-12,5", "-12.5"},
        {"-0", kCzech, "-0", "-0"},
        {"5.", kCzech, "5,", "5."},
        {"1234567890123456789012345678.5", kGerman, "1234567890123456789012345678,5",
         "1234567890123456789012345678.5"},
        // a selected part, and texts without a point
        {"43.1", kCzech, "43,1", "43.1"},
        {"42", kCzech, "42", "42"},
        {"inf", kCzech, "inf", nullptr},
        {"-inf", kGerman, "-inf", nullptr},
        {"-nan", kCzech, "-nan", nullptr},
        // a decimal mark of another script, and marks a paste would read otherwise
        {"3.14", {"\u066b", "\u066c"}, "3\u066b14", "3.14"},
        {"1.250", kCommaGroupsToo, "1.250", "1.250"},
        {"0.25000", kCommaGroupsToo, "0,25000", "0.25000"},
        {"1.250", kDigitDecimal, "1.250", "1.250"},
        {"1.5", kEmptyDecimal, "1.5", "1.5"},
        {"333.3", kGroupStartsAsDecimal, "333.3", "333.3"},
        {"333.25", kGroupStartsAsDecimal, "333x25", "333.25"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.shown) + " with the decimal mark \"" + c.marks.decimal + "\"");
        const std::string copied = copiedNumber(c.shown, c.marks);
        EXPECT_EQ(c.copied, copied);
        const std::optional<std::string> entry = pastedNumber(copied, c.marks);
        if (c.pasted == nullptr)
            EXPECT_FALSE(entry.has_value()) << "entered " << *entry;
        else
            EXPECT_EQ(std::optional<std::string>(c.pasted), entry);
    }
}

}  // namespace
