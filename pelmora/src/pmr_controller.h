#pragma once

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pmr_state.h"

namespace tavrin {
class SettingsService;
}

namespace pelmora {

// Settings keys in the frame's settings store.
inline constexpr const char* kModeKey = "pmr.mode";
inline constexpr const char* kQualityKey = "pmr.quality";
inline constexpr const char* kTargetKey = "pmr.target";
inline constexpr const char* kUnitKey = "pmr.unit";
inline constexpr const char* kMaxDimKey = "pmr.maxDim";

// Compresses one file in the background; the outcome arrives through the future.
using CompressFunction = std::function<QFuture<CompressionOutcome>(
    const std::string& path, const CompressionSettings& settings, const std::string& outDir)>;

// Owns the compressor's state: the file list, the settings (kept in the settings store), the
// output folder, the outcomes and the progress of a run. Publishes a whole new PmrState on every
// change through stateChanged(). Runs on the UI thread.
class PmrController : public QObject {
    Q_OBJECT

  public:
    PmrController(tavrin::SettingsService& settings, CompressFunction compress);

    const PmrState& state() const { return state_; }

    // Reads the five settings, with their defaults and ranges.
    static CompressionSettings readSettings(const tavrin::SettingsService& store);

    void addFiles(const std::vector<std::string>& paths);
    void removeFile(const std::string& path);
    void clearFiles();
    void setOutDir(std::optional<std::string> folder);
    void setMode(CompressionMode mode);
    void setQuality(int quality);
    void setTargetValue(int value);
    void setUnit(SizeUnit unit);
    void setMaxDimension(int value);

    // Compresses every listed file, one after another; the future ends with the run (at once,
    // without a change, when the list is empty or a run is going on).
    QFuture<void> compressAll();

  signals:
    void stateChanged();

  private:
    void publish(PmrState next);
    void persistSettings();
    void startNext();
    void finishFile(CompressionOutcome outcome);
    // The results so far, less those whose files have left the list meanwhile.
    OutcomeMap listedResults() const;

    tavrin::SettingsService& settings_;
    CompressFunction compress_;
    PmrState state_;

    // The running batch.
    struct Batch {
        std::vector<std::string> files;
        CompressionSettings settings;
        OutcomeMap results;
        size_t next = 0;
        QPromise<void> done;
    };
    std::unique_ptr<Batch> batch_;
};

}  // namespace pelmora
