#pragma once

#include <QObject>
#include <memory>

#include "app/providers.h"
#include "app/tavrin_locale_controller.h"
#include "app/tavrin_providers.h"
#include "l10n/app_strings.h"

namespace pelmora {

// The compressor's texts in the current interface language (English for a language without a
// table); changed() follows every switch of the language.
class CurrentAppStrings : public QObject {
    Q_OBJECT

  public:
    explicit CurrentAppStrings(std::shared_ptr<tavrin::TavrinLocaleController> locale);

    const AppStrings& strings() const;

  signals:
    void changed();

  private:
    std::shared_ptr<tavrin::TavrinLocaleController> locale_;
};

inline const tavrin::Provider<CurrentAppStrings> appStringsProvider{
    "appStringsProvider", [](tavrin::ProviderScope& scope) {
        return std::make_shared<CurrentAppStrings>(scope.get(tavrin::tavrinLocaleProvider));
    }};

}  // namespace pelmora
