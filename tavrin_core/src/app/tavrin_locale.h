#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tavrin {

// The interface languages, in menu order. Each member's code is its stored form, the language
// given to the screens and the path segment of the feedback page.
enum class TavrinLocale { en, ru, id, cs, de, es, fr, it, nl, pl, pt, sv, tr, zh, ja, ko };

inline constexpr std::array<TavrinLocale, 16> kTavrinLocales = {
    TavrinLocale::en, TavrinLocale::ru, TavrinLocale::id, TavrinLocale::cs,
    TavrinLocale::de, TavrinLocale::es, TavrinLocale::fr, TavrinLocale::it,
    TavrinLocale::nl, TavrinLocale::pl, TavrinLocale::pt, TavrinLocale::sv,
    TavrinLocale::tr, TavrinLocale::zh, TavrinLocale::ja, TavrinLocale::ko,
};

// The language code ("en", "ru", ... "ko").
std::string_view localeCode(TavrinLocale locale);

// The language's name in itself, as the language menu shows it.
std::string_view nativeName(TavrinLocale locale);

// "TavrinLocale.<code>", for diagnostics.
std::string toString(TavrinLocale locale);

// Reads a language tag or name: trimmed, lower-cased, the part before the first "-" or "_";
// "english" and "russian" are accepted besides the codes. Absent when nothing matches.
std::optional<TavrinLocale> parseLocale(std::optional<std::string_view> text);

// The first of environment, stored, installer, system that names a language; en when none does.
// The argument order differs from the order of precedence on purpose: it is the callers' order.
TavrinLocale resolveLocale(std::optional<std::string_view> environment,
                           std::optional<std::string_view> installer,
                           std::optional<std::string_view> stored,
                           std::optional<std::string_view> system);

}  // namespace tavrin
