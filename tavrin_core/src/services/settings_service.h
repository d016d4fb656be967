#pragma once

#include <QFuture>
#include <cstdint>
#include <optional>
#include <string>

namespace tavrin {

// The tool's settings: typed reads from memory, and writes that reach the disk in the background.
class SettingsService {
  public:
    virtual ~SettingsService() = default;

    // The value when the key holds a text; nothing for a missing key or another type.
    virtual std::optional<std::string> getString(const std::string& key) const = 0;
    // The value when the key holds an integer; nothing for a missing key, a text, or a number with
    // a fraction (80.0).
    virtual std::optional<std::int64_t> getInt(const std::string& key) const = 0;
    // Store the value at once and schedule a write of the whole store; the future ends when a file
    // holding this change has been written, and fails when that write fails.
    virtual QFuture<void> setString(const std::string& key, const std::string& value) = 0;
    virtual QFuture<void> setInt(const std::string& key, std::int64_t value) = 0;
};

}  // namespace tavrin
