/*
 * Holds the code and native name of every interface language and turns free-form language tags
 * into enumeration values. `resolveLocale` runs its candidates through `parseLocale` in order of
 * precedence and takes the first that is recognised.
 */
#include "app/tavrin_locale.h"

#include "app/white_space.h"

namespace tavrin {

namespace {

struct LocaleInfo {
    std::string_view code;
    std::string_view nativeName;
};

// Indexed by the enumeration's value.
constexpr std::array<LocaleInfo, 16> kLocaleInfo = {{
    {"en", "English"},
    {"ru", "Русский"},
    {"id", "Bahasa Indonesia"},
    {"cs", "Čeština"},
    {"de", "Deutsch"},
    {"es", "Español"},
    {"fr", "Français"},
    {"it", "Italiano"},
    {"nl", "Nederlands"},
    {"pl", "Polski"},
    {"pt", "Português"},
    {"sv", "Svenska"},
    {"tr", "Türkçe"},
    {"zh", "中文"},
    {"ja", "日本語"},
    {"ko", "한국어"},
}};

// Unlike `std::tolower`, this ignores the C locale and accepts negative char values, so UTF-8
// bytes pass unchanged.
char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

// The value is used as an index without a check, so it must be a declared enumerator. A new
// language needs its row at the same position here and in `kTavrinLocales`.
std::string_view localeCode(TavrinLocale locale) {
    return kLocaleInfo[static_cast<size_t>(locale)].code;
}

std::string_view nativeName(TavrinLocale locale) {
    return kLocaleInfo[static_cast<size_t>(locale)].nativeName;
}

std::string toString(TavrinLocale locale) {
    return "TavrinLocale." + std::string(localeCode(locale));
}

std::optional<TavrinLocale> parseLocale(std::optional<std::string_view> text) {
    if (!text) return std::nullopt;
    // Codes and the two names are ASCII, so ASCII lower-casing decides every match.
    std::string t(trimWhiteSpace(*text));
    for (char& c : t) c = asciiLower(c);
    if (t.empty()) return std::nullopt;
    // "pt_BR" gives "pt"; without a separator the whole text remains. "-de" gives an empty head,
    // which matches no code.
    const std::string_view head = std::string_view(t).substr(0, t.find_first_of("-_"));
    if (head == "english") return TavrinLocale::en;
    if (head == "russian") return TavrinLocale::ru;
    for (TavrinLocale locale : kTavrinLocales) {
        if (localeCode(locale) == head) return locale;
    }
    return std::nullopt;
}

TavrinLocale resolveLocale(std::optional<std::string_view> environment,
                           std::optional<std::string_view> installer,
                           std::optional<std::string_view> stored,
                           std::optional<std::string_view> system) {
    // Blank or unknown text counts as absent: environment "xx" with stored "de-DE" yields de.
    for (const auto& source : {environment, stored, installer, system}) {
        if (auto locale = parseLocale(source)) return *locale;
    }
    return TavrinLocale::en;
}

}  // namespace tavrin
