#include "languages.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>

namespace {

// The language part of a locale's name: up to its codeset (".UTF-8") or modifier ("@euro").
std::string languageOf(const std::string& locale)
{
    return locale.substr(0, locale.find_first_of(".@"));
}

// A language's name as gettext writes it, in lower case: "cs_cz" for "cs-CZ" and "cs_CZ".
std::string comparable(std::string language)
{
    for (char& c : language)
        c = c == '-' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return language;
}

}  // namespace

std::vector<std::string> messageLanguages(const std::function<const char*(const char*)>& variable)
{
    std::string locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = variable(name);
        if (value != nullptr && *value != '\0') {
            locale = value;
            break;
        }
    }
    const std::string language = languageOf(locale);
    if (language.empty() || language == "C" || language == "POSIX")
        return {};
    const char* list = variable("LANGUAGE");
    if (list == nullptr || *list == '\0')
        return {language};
    std::vector<std::string> languages;
    for (const char* from = list;;) {
        const char* to = std::strchr(from, ':');
        const std::string one = languageOf(to ? std::string(from, to) : std::string(from));
        if (!one.empty())
            languages.push_back(one);
        if (to == nullptr)
            break;
        from = to + 1;
    }
    if (languages.empty())
        languages.push_back(language);
    return languages;
}

std::optional<std::string> catalogueFor(const std::vector<std::string>& asked,
                                        const std::vector<std::string>& available)
{
    for (const std::string& language : asked) {
        const std::string own = comparable(language);
        const std::string base = own.substr(0, own.find('_'));
        if (base == "en")
            return std::nullopt;
        for (const std::string& wanted : {own, base})
            for (const std::string& one : available)
                if (comparable(one) == wanted)
                    return one;
    }
    return std::nullopt;
}

// A compiled catalogue starts with its magic number, in the byte order of all its numbers, then
// its format's revision, the count of its texts and where the tables of the texts and of their
// translations start; each table holds for each text its length and where it starts. The texts
// are sorted, and each ends in a NUL that its length leaves out. A text in a context starts with
// the context and an EOT; a translation with plural forms holds each after a NUL.
std::optional<std::string_view> catalogueText(std::string_view catalogue, std::string_view text)
{
    using Number = std::optional<std::uint32_t>;
    const auto number = [&catalogue](std::size_t at, bool swapped) -> Number {
        if (at > catalogue.size() || catalogue.size() - at < 4)
            return std::nullopt;
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const auto byte = static_cast<unsigned char>(catalogue[at + (swapped ? i : 3 - i)]);
            value = value << 8 | byte;
        }
        return value;
    };
    constexpr std::uint32_t kMagic = 0x950412de;
    bool swapped = false;  // big-endian numbers
    if (number(0, false) != kMagic) {
        swapped = true;
        if (number(0, true) != kMagic)
            return std::nullopt;
    }
    const auto revision = number(4, swapped), count = number(8, swapped);
    const auto texts = number(12, swapped), translations = number(16, swapped);
    if (!revision || *revision >> 16 > 1 || !count || !texts || !translations)
        return std::nullopt;
    // The string that the table at table gives for entry i.
    const auto string = [&](std::uint32_t table,
                            std::uint32_t i) -> std::optional<std::string_view> {
        const std::size_t at = table + std::size_t{8} * i;
        const auto length = number(at, swapped), start = number(at + 4, swapped);
        if (!length || !start || *start > catalogue.size() || catalogue.size() - *start <= *length)
            return std::nullopt;
        return catalogue.substr(*start, *length);
    };
    std::uint32_t low = 0, high = *count;
    while (low < high) {
        const std::uint32_t middle = low + (high - low) / 2;
        auto original = string(*texts, middle);
        if (!original)
            return std::nullopt;
        original = original->substr(0, original->find('\0'));  // a plural text's singular
        if (*original == text) {
            const auto translation = string(*translations, middle);
            if (!translation)
                return std::nullopt;
            return translation->substr(0, translation->find('\0'));
        }
        if (*original < text)
            low = middle + 1;
        else
            high = middle;
    }
    return std::nullopt;
}
