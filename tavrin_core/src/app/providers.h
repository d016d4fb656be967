// Providers: named constants with a default body that makes their value. A ProviderScope holds
// overrides (in the order given) and the instances it made, each made on first read and kept until
// the scope ends. Screens "watch" a provided controller through its Qt signals. Provided QObjects
// belong to the scope and must have no QObject parent.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

class QQmlEngine;

namespace tavrin {

class ProviderScope;

// A provider read without the binding it needs.
class UnimplementedError : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

class ProviderBase {
  public:
    explicit ProviderBase(std::string name) : name_(std::move(name)) {}
    ProviderBase(const ProviderBase&) = delete;
    ProviderBase& operator=(const ProviderBase&) = delete;

    const std::string& name() const { return name_; }

  private:
    std::string name_;
};

// Instances are held type-erased; const T is allowed (immutable records).
template <class T>
std::shared_ptr<void> eraseType(std::shared_ptr<T> instance) {
    void* address = const_cast<void*>(static_cast<const void*>(instance.get()));
    return std::shared_ptr<void>(std::move(instance), address);
}

template <class T>
std::shared_ptr<T> restoreType(std::shared_ptr<void> instance) {
    T* address = static_cast<T*>(instance.get());
    return std::shared_ptr<T>(std::move(instance), address);
}

// Replaces a provider's body inside one scope.
struct Override {
    const ProviderBase* provider;
    std::function<std::shared_ptr<void>(ProviderScope&)> create;
};

template <class T>
class Provider : public ProviderBase {
  public:
    using Body = std::function<std::shared_ptr<T>(ProviderScope&)>;

    Provider(std::string name, Body body) : ProviderBase(std::move(name)), body_(std::move(body)) {}

    std::shared_ptr<T> create(ProviderScope& scope) const { return body_(scope); }

    Override overrideWithValue(std::shared_ptr<T> value) const {
        return {this, [value](ProviderScope&) { return eraseType(value); }};
    }
    Override overrideWith(Body body) const {
        return {this,
                [body = std::move(body)](ProviderScope& scope) { return eraseType(body(scope)); }};
    }

  private:
    Body body_;
};

// A default body for providers that start-up must bind.
template <class T>
typename Provider<T>::Body unimplemented(std::string message) {
    return [message = std::move(message)](ProviderScope&) -> std::shared_ptr<T> {
        throw UnimplementedError(message);
    };
}

class ProviderScope : public QObject {
    Q_OBJECT

  public:
    // Throws std::invalid_argument when a provider is overridden twice.
    explicit ProviderScope(std::vector<Override> overrides, QObject* parent = nullptr);
    // Instances end in the reverse order of their making.
    ~ProviderScope() override;

    // The provider's instance in this scope, made on first read.
    template <class T>
    std::shared_ptr<T> get(const Provider<T>& provider) {
        if (auto existing = find(provider)) return restoreType<T>(std::move(existing));
        return restoreType<T>(make(provider, [&provider](ProviderScope& scope) {
            return eraseType(provider.create(scope));
        }));
    }
    template <class T>
    T& read(const Provider<T>& provider) {
        return *get(provider);
    }

    const std::vector<Override>& overrides() const { return overrides_; }

    // Makes the scope reachable from everything the QML engine creates (for C++ types behind QML).
    void attachTo(QQmlEngine& engine);
    // The scope attached to the engine of a QML-created object; nullptr when there is none.
    static ProviderScope* of(const QObject* qmlObject);
    static ProviderScope* of(const QQmlEngine& engine);

  private:
    using Maker = std::function<std::shared_ptr<void>(ProviderScope&)>;

    std::shared_ptr<void> find(const ProviderBase& provider) const;
    std::shared_ptr<void> make(const ProviderBase& provider, const Maker& fallback);

    std::vector<Override> overrides_;
    std::vector<std::pair<const ProviderBase*, std::shared_ptr<void>>> instances_;
    std::vector<const ProviderBase*> making_;
};

}  // namespace tavrin
