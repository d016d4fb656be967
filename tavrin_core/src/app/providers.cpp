/*
 * Creates provided instances on demand and keeps them for the life of the scope. A read looks in
 * instances_ first; on a miss, make runs the override or else the provider's own body, which may
 * read further providers from the same scope. A QML engine carries the scope as a dynamic
 * property.
 */
#include "app/providers.h"

#include <QQmlEngine>
#include <algorithm>

namespace tavrin {

namespace {
constexpr const char* scopeProperty = "tavrinProviderScope";
}

ProviderScope::ProviderScope(std::vector<Override> overrides, QObject* parent)
    : QObject(parent), overrides_(std::move(overrides)) {
    for (auto it = overrides_.begin(); it != overrides_.end(); ++it) {
        const bool twice = std::any_of(overrides_.begin(), it, [&](const Override& earlier) {
            return earlier.provider == it->provider;
        });
        if (twice) throw std::invalid_argument(it->provider->name() + " is overridden twice");
    }
}

// Popped one by one because a vector promises no order for destroying its elements.
ProviderScope::~ProviderScope() {
    while (!instances_.empty()) instances_.pop_back();
}

std::shared_ptr<void> ProviderScope::find(const ProviderBase& provider) const {
    for (const auto& [made, instance] : instances_) {
        if (made == &provider) return instance;
    }
    return nullptr;
}

std::shared_ptr<void> ProviderScope::make(const ProviderBase& provider, const Maker& fallback) {
    // making_ holds the providers now being built, so meeting one again means a cycle.
    if (std::find(making_.begin(), making_.end(), &provider) != making_.end()) {
        throw std::logic_error(provider.name() + " depends on itself");
    }
    const auto found = std::find_if(overrides_.begin(), overrides_.end(),
                                    [&](const Override& o) { return o.provider == &provider; });
    making_.push_back(&provider);
    std::shared_ptr<void> instance;
    try {
        instance = found != overrides_.end() ? found->create(*this) : fallback(*this);
    } catch (...) {
        // Without this, a later retry would look like a cycle.
        making_.pop_back();
        throw;
    }
    making_.pop_back();
    // Stored after its dependencies, so it ends before them.
    instances_.emplace_back(&provider, instance);
    return instance;
}

void ProviderScope::attachTo(QQmlEngine& engine) {
    engine.setProperty(scopeProperty, QVariant::fromValue(static_cast<QObject*>(this)));
}

ProviderScope* ProviderScope::of(const QQmlEngine& engine) {
    // A missing property yields nullptr.
    return qobject_cast<ProviderScope*>(engine.property(scopeProperty).value<QObject*>());
}

ProviderScope* ProviderScope::of(const QObject* qmlObject) {
    const QQmlEngine* engine = qmlObject != nullptr ? qmlEngine(qmlObject) : nullptr;
    return engine != nullptr ? of(*engine) : nullptr;
}

}  // namespace tavrin
