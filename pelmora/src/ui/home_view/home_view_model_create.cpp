// The screen's model as QML makes it: bound to the providers of the engine's scope.
#include <stdexcept>

#include "di/pmr_provider.h"
#include "ui/home_view/home_view_model.h"

namespace pelmora {

HomeViewModel* HomeViewModel::create(QQmlEngine* engine, QJSEngine*) {
    tavrin::ProviderScope* scope = tavrin::ProviderScope::of(*engine);
    if (scope == nullptr) throw std::logic_error("the compressor's screen needs a provider scope");
    return new HomeViewModel(scope->get(pmrProvider), scope->get(appStringsProvider),
                             scope->get(filePickerProvider));
}

}  // namespace pelmora
