// The languages a user's environment asks for, as gettext reads them: one table of
// environments and the languages each asks for, the most wanted first; the catalogue chosen for
// them; and the texts read from catalogues msgfmt compiled (CALQUO_TEST_CATALOGUES, parted by "|":
// the same catalogue_test.po in either byte order).
#include "languages.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(MessageLanguages, Table)
{
    using Environment = std::map<std::string, std::string>;
    using Languages = std::vector<std::string>;
    const struct {
        const char* label;
        Environment environment;
        Languages languages;
    } kCases[] = {
        {"nothing set: the plain locale", {}, {}},
        {"LANG alone", {{"LANG", "cs_CZ.UTF-8"}}, {"cs_CZ"}},
        {"a modifier and a codeset dropped", {{"LANG", "cs_CZ.ISO-8859-2@euro"}}, {"cs_CZ"}},
        {"a language without a country", {{"LANG", "cs"}}, {"cs"}},
        {"LC_MESSAGES over LANG",
         {{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "cs_CZ.UTF-8"}},
         {"cs_CZ"}},
        {"LC_ALL over LC_MESSAGES and LANG",
         {{"LANG", "cs_CZ.UTF-8"}, {"LC_MESSAGES", "cs_CZ.UTF-8"}, {"LC_ALL", "de_DE.UTF-8"}},
         {"de_DE"}},
        {"an empty LC_ALL is not set", {{"LC_ALL", ""}, {"LANG", "cs_CZ.UTF-8"}}, {"cs_CZ"}},
        {"LANGUAGE over the locale, in its order",
         {{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "cs:de_DE"}},
         {"cs", "de_DE"}},
        {"LANGUAGE over LC_ALL too", {{"LC_ALL", "de_DE.UTF-8"}, {"LANGUAGE", "cs_CZ"}}, {"cs_CZ"}},
        {"LANGUAGE's empty entries skipped",
         {{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", ":cs::en:"}},
         {"cs", "en"}},
        {"an empty LANGUAGE is not set", {{"LANG", "cs_CZ.UTF-8"}, {"LANGUAGE", ""}}, {"cs_CZ"}},
        {"a LANGUAGE of empty entries alone",
         {{"LANG", "cs_CZ.UTF-8"}, {"LANGUAGE", "::"}},
         {"cs_CZ"}},
        {"LANGUAGE under the C locale: the program's own texts",
         {{"LC_ALL", "C"}, {"LANG", "cs_CZ.UTF-8"}, {"LANGUAGE", "cs"}},
         {}},
        {"LANGUAGE under no locale at all", {{"LANGUAGE", "cs"}}, {}},
        {"LANGUAGE under C.UTF-8", {{"LANG", "C.UTF-8"}, {"LANGUAGE", "cs"}}, {}},
        {"POSIX", {{"LC_MESSAGES", "POSIX"}, {"LANG", "cs_CZ.UTF-8"}}, {}},
    };
    for (const auto& row : kCases) {
        const auto variable = [&row](const char* name) -> const char* {
            const auto found = row.environment.find(name);
            return found == row.environment.end() ? nullptr : found->second.c_str();
        };
        EXPECT_EQ(messageLanguages(variable), row.languages) << row.label;
    }
}

TEST(CatalogueFor, Table)
{
    using Languages = std::vector<std::string>;
    const Languages kCzech{"cs"};
    const Languages kSome{"cs", "de", "pt", "pt_BR"};
    const struct {
        const char* label;
        Languages asked;
        const Languages& available;
        const char* chosen;  // nullptr for the sources' English
    } kCases[] = {
        {"asked for nothing", {}, kSome, nullptr},
        {"a language", {"cs"}, kCzech, "cs"},
        {"a country's", {"cs_CZ"}, kCzech, "cs"},
        {"Windows' name", {"cs-CZ"}, kCzech, "cs"},
        {"case does not count", {"CS-cz"}, kCzech, "cs"},
        {"a language without a catalogue", {"fr_FR"}, kCzech, nullptr},
        {"the first that has one", {"fr_FR", "de_AT", "cs_CZ"}, kSome, "de"},
        {"English first: the sources'", {"en_GB", "cs_CZ"}, kSome, nullptr},
        {"English later", {"cs-CZ", "en-US"}, kSome, "cs"},
        {"the country's own before its language's", {"pt-BR"}, kSome, "pt_BR"},
        {"its language's for another country", {"pt_PT"}, kSome, "pt"},
        {"no catalogue at all", {"cs"}, {}, nullptr},
    };
    for (const auto& row : kCases) {
        const std::optional<std::string> chosen = catalogueFor(row.asked, row.available);
        if (row.chosen == nullptr)
            EXPECT_FALSE(chosen) << row.label << ": " << *chosen;
        else
            EXPECT_EQ(chosen.value_or("(none)"), row.chosen) << row.label;
    }
}

std::vector<std::string> testCatalogues()
{
    std::vector<std::string> catalogues;
    std::istringstream paths(CALQUO_TEST_CATALOGUES);
    for (std::string path; std::getline(paths, path, '|');) {
        std::ifstream file(path, std::ios::binary);
        EXPECT_TRUE(file) << path;
        catalogues.emplace_back(std::istreambuf_iterator<char>(file),
                                std::istreambuf_iterator<char>());
    }
    EXPECT_EQ(catalogues.size(), 2u);
    return catalogues;
}

TEST(CatalogueText, Table)
{
    const struct {
        const char* label;
        std::string text;
        const char* translation;  // nullptr for none
    } kCases[] = {
        {"a text", "Display", "Displej"},
        {"its translation in UTF-8", "Divided by", "D\u011bleno"},
        {"a text of two words", "Absolute value", "Absolutn\u00ed hodnota"},
        {"a text in a context, by its context", "button\x04Root", "Odmocnina"},
        {"a text in a context, without it", "Root", nullptr},
        {"a plural text's first form", "digit", "\u010d\u00edslice"},
        {"a plural text by its plural", "digits", nullptr},
        {"untranslated", "Untranslated", nullptr},
        {"fuzzy", "Guess", nullptr},
        {"a text it does not have", "Equals", nullptr},
        {"a prefix of a text", "Disp", nullptr},
    };
    for (const std::string& catalogue : testCatalogues())
        for (const auto& row : kCases) {
            const std::optional<std::string_view> read = catalogueText(catalogue, row.text);
            if (row.translation == nullptr)
                EXPECT_FALSE(read) << row.label << ": " << *read;
            else
                EXPECT_EQ(read.value_or("(none)"), row.translation) << row.label;
        }
}

// Cut anywhere, or with any one byte changed, a catalogue reads as no catalogue or gives its
// translation, and is never read beyond its end (which the sanitizer build would catch).
TEST(CatalogueText, DamagedCatalogues)
{
    for (const std::string& whole : testCatalogues()) {
        for (std::size_t length = 0; length < whole.size(); ++length) {
            const std::optional<std::string_view> read =
                catalogueText(std::string_view(whole).substr(0, length), "Display");
            EXPECT_TRUE(!read || *read == "Displej") << "cut at " << length;
        }
        for (std::size_t at = 0; at < whole.size(); ++at) {
            std::string damaged = whole;
            damaged[at] = static_cast<char>(damaged[at] ^ 0xff);
            const std::optional<std::string_view> read = catalogueText(damaged, "Display");
            if (read) {
                EXPECT_GE(read->data(), damaged.data()) << "byte " << at;
                EXPECT_LE(read->data() + read->size(), damaged.data() + damaged.size())
                    << "byte " << at;
            }
        }
    }
}

}  // namespace
