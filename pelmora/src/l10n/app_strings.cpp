/*
 * Maps a language to its table of texts by a linear search, falling back to English.
 */
#include "l10n/app_strings.h"

#include <array>
#include <utility>

namespace pelmora {

const AppStrings& appStringsFor(tavrin::TavrinLocale locale) {
    using tavrin::TavrinLocale;
    using Entry = std::pair<TavrinLocale, const AppStrings& (*)()>;
    // Holds functions, not objects, so a lookup calls only the matching language's function. A new
    // language needs an entry and a larger size: an extra entry alone does not compile, and a size
    // too large leaves null function pointers at the end.
    static const std::array<Entry, 16> table = {{
        {TavrinLocale::en, appStringsEn},
        {TavrinLocale::ru, appStringsRu},
        {TavrinLocale::id, appStringsId},
        {TavrinLocale::cs, appStringsCs},
        {TavrinLocale::de, appStringsDe},
        {TavrinLocale::es, appStringsEs},
        {TavrinLocale::fr, appStringsFr},
        {TavrinLocale::it, appStringsIt},
        {TavrinLocale::nl, appStringsNl},
        {TavrinLocale::pl, appStringsPl},
        {TavrinLocale::pt, appStringsPt},
        {TavrinLocale::sv, appStringsSv},
        {TavrinLocale::tr, appStringsTr},
        {TavrinLocale::zh, appStringsZh},
        {TavrinLocale::ja, appStringsJa},
        {TavrinLocale::ko, appStringsKo},
    }};
    for (const auto& [code, strings] : table) {
        if (code == locale) return strings();
    }
    return appStringsEn();
}

}  // namespace pelmora
