/*
 * Looks the texts up afresh from the locale controller's state on each call, and forwards that
 * controller's change signal as its own.
 */
#include "di/app_strings_provider.h"

namespace pelmora {

CurrentAppStrings::CurrentAppStrings(std::shared_ptr<tavrin::TavrinLocaleController> locale)
    : locale_(std::move(locale)) {
    connect(locale_.get(), &tavrin::TavrinLocaleController::changed, this,
            &CurrentAppStrings::changed);
}

const AppStrings& CurrentAppStrings::strings() const {
    return appStringsFor(locale_->state());
}

}  // namespace pelmora
