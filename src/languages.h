// The languages a user asks a program's messages in, read from the environment the way gettext
// reads it on Unix desktops; the catalogue that serves them; and the texts of a catalogue that
// msgfmt compiled, read where there is no gettext to read them. Knows nothing of the toolkit, so
// that it is tested on its own.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The languages asked for, the most wanted first, each as a locale names it without its codeset
// and modifier ("cs_CZ" for "cs_CZ.UTF-8@euro", "cs" for "cs"). The locale of messages is the
// first of LC_ALL, LC_MESSAGES and LANG that is set and not empty; LANGUAGE, a list parted by
// colons, then takes its place, unless that locale is the plain one ("C", "POSIX", "C.UTF-8", or
// none at all), which asks for the program's own texts and gets no language. variable reads
// one variable of the environment, nullptr for one that is not set.
std::vector<std::string> messageLanguages(const std::function<const char*(const char*)>& variable);

// Of the languages that have a catalogue ("cs", "pt_BR"), the one for the first language asked
// for that has one: its own ("pt_BR" for "pt_BR"), else its language's ("pt" for "pt_BR"). None
// where English, the sources' own language, comes first, or no language asked for has one. A
// language may be asked for as Windows names it too ("cs-CZ"); case does not count.
std::optional<std::string> catalogueFor(const std::vector<std::string>& asked,
                                        const std::vector<std::string>& available);

// The translation of text in catalogue, the bytes of a catalogue compiled by msgfmt (a .mo
// file), as the catalogue writes it; none where the catalogue has no translation of it, or the
// bytes are no such catalogue.
std::optional<std::string_view> catalogueText(std::string_view catalogue, std::string_view text);
