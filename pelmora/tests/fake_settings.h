/*
 * Gives tests a settings service held in a map and the one Qt application they share. A write
 * replaces the value at its key, logs it as "key=value" and returns a finished future, so nothing
 * has to wait for it.
 */
#pragma once

#include <QCoreApplication>
#include <QFuture>
#include <QGuiApplication>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "services/settings_service.h"

namespace pelmora {

// An in-memory store that records the order of writes.
class FakeSettings : public tavrin::SettingsService {
  public:
    std::map<std::string, std::variant<std::string, int64_t, double>> values;
    std::vector<std::string> writes;

    // A key stored with another type reads as absent: after setInt("k", 5), getString("k") gives
    // nothing instead of throwing.
    std::optional<std::string> getString(const std::string& key) const override {
        auto it = values.find(key);
        if (it == values.end() || !std::holds_alternative<std::string>(it->second)) return {};
        return std::get<std::string>(it->second);
    }
    std::optional<int64_t> getInt(const std::string& key) const override {
        auto it = values.find(key);
        if (it == values.end() || !std::holds_alternative<int64_t>(it->second)) return {};
        return std::get<int64_t>(it->second);
    }
    QFuture<void> setString(const std::string& key, const std::string& value) override {
        values[key] = value;
        writes.push_back(key + "=" + value);
        return QtFuture::makeReadyFuture();
    }
    QFuture<void> setInt(const std::string& key, int64_t value) override {
        values[key] = value;
        writes.push_back(key + "=" + std::to_string(value));
        return QtFuture::makeReadyFuture();
    }
};

// The tests' one application; a GUI one, so that screens can render (offscreen under ctest).
inline QCoreApplication& app() {
    // The application keeps using argc and argv after its constructor returns, so both must live
    // as long as it does.
    static int argc = 1;
    static char name[] = "pelmora_tests";
    static char* argv[] = {name, nullptr};
    // Initialised on the first call only, and an application that already exists is used as it is,
    // since Qt allows just one.
    static QCoreApplication* instance =
        QCoreApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
    (void)instance;
    return *QCoreApplication::instance();
}

}  // namespace pelmora
