#pragma once

#include <QFuture>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>

#include "services/settings_service.h"

class QThreadPool;

namespace tavrin {

// The settings in "settings.json": a JSON object, two-space indent, keys in the order of their
// first insertion. Every change rewrites the whole file on a background thread, one rewrite after
// the other, through "settings.json.tmp" and a rename.
class JsonSettingsService : public SettingsService {
  public:
    // How the finished temporary file replaces the settings file; replaceable for tests.
    using RenameFile = std::function<void(const std::filesystem::path& from,
                                          const std::filesystem::path& to, std::error_code& error)>;

    // Longest wait, when the store ends, for a rewrite still running.
    static constexpr std::chrono::milliseconds finalWriteTimeLimit{3000};

    // Creates the folder when missing and loads the file; throws when the folder cannot be made.
    explicit JsonSettingsService(const std::string& folder);
    JsonSettingsService(const std::string& folder, RenameFile rename);
    // Waits for the last rewrite, at most finalWriteTimeLimit.
    ~JsonSettingsService() override;

    JsonSettingsService(const JsonSettingsService&) = delete;
    JsonSettingsService& operator=(const JsonSettingsService&) = delete;

    std::optional<std::string> getString(const std::string& key) const override;
    std::optional<std::int64_t> getInt(const std::string& key) const override;
    QFuture<void> setString(const std::string& key, const std::string& value) override;
    QFuture<void> setInt(const std::string& key, std::int64_t value) override;

    const std::string& file() const;
    // The most recently started rewrite (an empty future before the first change).
    QFuture<void> pendingWrite() const { return pendingWrite_; }
    // True when every rewrite has ended within the limit.
    bool waitForWrites(std::chrono::milliseconds limit);

    // "settings.json" beside which a file that could not be read is kept before the first rewrite.
    static constexpr const char* keptAsideName = "settings.json.bad";

  private:
    struct Store;

    QFuture<void> set(const std::string& key, nlohmann::ordered_json value);
    static std::string join(const std::string& folder);
    void loadSync();

    std::shared_ptr<Store> store_;
    QThreadPool* writer_ = nullptr;
    QFuture<void> pendingWrite_;
};

}  // namespace tavrin
