/*
 * Replaces the settings service in tests with a map that can be filled beforehand and a log of
 * string writes. A write updates both before it returns a finished future, so a later read sees
 * the value without waiting.
 */
#pragma once

#include <QFuture>
#include <map>
#include <string>
#include <vector>

#include "services/settings_service.h"

namespace tavrin {

// An in-memory settings store that records every write; writes complete at once.
class FakeSettingsService : public SettingsService {
  public:
    std::map<std::string, std::string> strings;
    // Keeps the order and repeated values, so saving the same value twice counts as two writes.
    std::vector<std::pair<std::string, std::string>> writes;

    std::optional<std::string> getString(const std::string& key) const override {
        const auto it = strings.find(key);
        if (it == strings.end()) return std::nullopt;
        return it->second;
    }
    // Integers are not stored: reads find nothing, and setInt reports success without touching the
    // log.
    std::optional<std::int64_t> getInt(const std::string&) const override { return std::nullopt; }
    QFuture<void> setString(const std::string& key, const std::string& value) override {
        strings[key] = value;
        writes.emplace_back(key, value);
        return QtFuture::makeReadyFuture();
    }
    QFuture<void> setInt(const std::string&, std::int64_t) override {
        return QtFuture::makeReadyFuture();
    }
};

}  // namespace tavrin
