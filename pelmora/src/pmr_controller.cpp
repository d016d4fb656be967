/*
 * Holds the file list, output folder and settings in one state value, and compresses the listed
 * files one at a time. Setters publish a changed copy of the state and, for settings, then store
 * it. A run copies files and settings into batch_, then alternates between startNext, which calls
 * the supplied compress function, and finishFile, which records the outcome, until next passes the
 * last file. The list can change during a run, so listedResults filters the recorded outcomes
 * against it.
 */
#include "pmr_controller.h"

#include <QPromise>
#include <algorithm>
#include <cctype>
#include <exception>
#include <set>

#include "logic/compress/path_names.h"
#include "services/settings_service.h"

namespace pelmora {

namespace {

std::string lowerCase(const std::string& s) {
    std::string out = s;
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Clamps in 64 bits before narrowing, so a huge stored number ends at the limit instead of
// wrapping in the cast.
int clampInt(std::optional<int64_t> stored, int fallback, int64_t lo, int64_t hi) {
    if (!stored) return fallback;
    return static_cast<int>(std::clamp<int64_t>(*stored, lo, hi));
}

constexpr int64_t kMaxDimensionLimit = 2147483647;

}  // namespace

PmrController::PmrController(tavrin::SettingsService& settings, CompressFunction compress)
    : settings_(settings), compress_(std::move(compress)) {
    state_.settings = readSettings(settings_);
}

CompressionSettings PmrController::readSettings(const tavrin::SettingsService& store) {
    CompressionSettings s;
    // An absent or unknown stored word falls back to quality mode, as an unknown unit below falls
    // back to kb.
    s.mode = store.getString(kModeKey) == std::optional<std::string>("target")
                 ? CompressionMode::targetSize
                 : CompressionMode::quality;
    s.quality = clampInt(store.getInt(kQualityKey), 80, 10, 95);
    s.unit =
        store.getString(kUnitKey) == std::optional<std::string>("mb") ? SizeUnit::mb : SizeUnit::kb;
    // The target's range depends on its unit: a stored 2 MB stays 2 MB.
    s.targetValue = clampTargetValue(store.getInt(kTargetKey).value_or(300), s.unit);
    s.maxDimension = clampInt(store.getInt(kMaxDimKey), 0, 0, kMaxDimensionLimit);
    return s;
}

// The state is replaced before the signal goes out, so a slot that reads it sees the new value.
void PmrController::publish(PmrState next) {
    state_ = std::move(next);
    emit stateChanged();
}

// Paths that differ only in case count as one file; the spelling added first stays, and the order
// of the list is kept.
void PmrController::addFiles(const std::vector<std::string>& paths) {
    std::vector<std::string> files = state_.files;
    std::set<std::string> seen;
    for (const auto& f : files) seen.insert(lowerCase(f));
    for (const auto& p : paths) {
        if (seen.insert(lowerCase(p)).second) files.push_back(p);
    }
    publish(state_.copyWith({.files = std::move(files)}));
}

// Matches the exact spelling, unlike addFiles. During a run the batch has its own list, so the
// file is still compressed, but its outcome is no longer shown.
void PmrController::removeFile(const std::string& path) {
    std::vector<std::string> files = state_.files;
    const auto it = std::find(files.begin(), files.end(), path);
    if (it != files.end()) files.erase(it);
    OutcomeMap outcomes;
    for (const auto& entry : state_.outcomes) {
        if (entry.first != path) outcomes.push_back(entry);
    }
    publish(state_.copyWith({.files = std::move(files), .outcomes = std::move(outcomes)}));
}

void PmrController::clearFiles() {
    publish(state_.copyWith({.files = std::vector<std::string>{}, .outcomes = OutcomeMap{}}));
}

void PmrController::setOutDir(std::optional<std::string> folder) {
    if (folder) {
        publish(state_.copyWith({.outDir = std::move(*folder)}));
    } else {
        publish(state_.copyWith({.clearOutDir = true}));
    }
}

void PmrController::setMode(CompressionMode mode) {
    publish(state_.copyWith({.settings = state_.settings.copyWith({.mode = mode})}));
    persistSettings();
}

void PmrController::setQuality(int quality) {
    publish(state_.copyWith(
        {.settings = state_.settings.copyWith({.quality = std::clamp(quality, 10, 95)})}));
    persistSettings();
}

void PmrController::setTargetValue(int value) {
    publish(state_.copyWith({.settings = state_.settings.copyWith(
                                 {.targetValue = clampTargetValue(value, state_.settings.unit)})}));
    persistSettings();
}

void PmrController::setUnit(SizeUnit unit) {
    // A target of 1 to 9 MB is below the smallest target in kb: it becomes 10 KB.
    publish(state_.copyWith(
        {.settings = state_.settings.copyWith(
             {.targetValue = clampTargetValue(state_.settings.targetValue, unit), .unit = unit})}));
    persistSettings();
}

void PmrController::setMaxDimension(int value) {
    publish(state_.copyWith(
        {.settings = state_.settings.copyWith({.maxDimension = std::max(value, 0)})}));
    persistSettings();
}

// Reads state_, so a setter must publish before calling this. All five keys are written whichever
// one changed.
void PmrController::persistSettings() {
    const auto& s = state_.settings;
    // The writes are chained by the store; nobody waits for them here.
    settings_.setString(kModeKey, s.mode == CompressionMode::targetSize ? "target" : "quality");
    settings_.setInt(kQualityKey, s.quality);
    settings_.setInt(kTargetKey, s.targetValue);
    settings_.setString(kUnitKey, s.unit == SizeUnit::mb ? "mb" : "kb");
    settings_.setInt(kMaxDimKey, s.maxDimension);
}

QFuture<void> PmrController::compressAll() {
    // This keeps a single batch at a time: a call during a run gets an already finished future and
    // leaves the run alone.
    if (state_.files.empty() || state_.busy) return QtFuture::makeReadyFuture();
    batch_ = std::make_unique<Batch>();
    batch_->files = state_.files;
    // A copy, so settings changed during the run apply only to the next one.
    batch_->settings = state_.settings;
    batch_->done.start();
    // Taken before startNext, which can release batch_ before it returns, for example when
    // compress_ throws for every file.
    QFuture<void> done = batch_->done.future();
    publish(state_.copyWith({.outcomes = OutcomeMap{},
                             .busy = true,
                             .doneCount = 0,
                             .totalCount = static_cast<int>(batch_->files.size())}));
    startNext();
    return done;
}

// The batch keeps outcomes of removed files too, so a path that is added again during the run gets
// its outcome back.
OutcomeMap PmrController::listedResults() const {
    OutcomeMap listed;
    for (const auto& entry : batch_->results) {
        if (std::find(state_.files.begin(), state_.files.end(), entry.first) !=
            state_.files.end()) {
            listed.push_back(entry);
        }
    }
    return listed;
}

void PmrController::startNext() {
    if (batch_->next >= batch_->files.size()) {
        publish(state_.copyWith({.outcomes = listedResults(), .busy = false}));
        // Moved out first, so that batch_ is already empty when finish() completes the future,
        // while the promise lives until this function returns.
        auto finished = std::move(batch_);
        finished->done.finish();
        return;
    }
    const std::string& path = batch_->files[batch_->next];
    // The folder is read anew for each file, so a choice made during the run applies to the
    // files that start afterwards.
    const std::string folder = state_.outDir ? *state_.outDir : folderOf(path);
    QFuture<CompressionOutcome> future;
    try {
        future = compress_(path, batch_->settings, folder);
    } catch (const std::exception& e) {
        // A throw from the call itself costs only this file; finishFile goes on to the next.
        finishFile(CompressionOutcome::failure(e.what()));
        return;
    }
    // With this as context the continuation runs in the controller's thread, not the worker's. It
    // takes the future rather than the value, so it also runs after a failure.
    future.then(this, [this](QFuture<CompressionOutcome> f) {
        // A worker that failed as a whole still ends this file with an outcome.
        try {
            // A failed or cancelled future holds no result, and result() must not be called on it.
            if (f.resultCount() == 0) {
                f.waitForFinished();  // rethrows the worker's failure, if any
                finishFile(CompressionOutcome::failure("The background worker gave no result"));
                return;
            }
            finishFile(f.result());
        } catch (const std::exception& e) {
            finishFile(CompressionOutcome::failure(e.what()));
        } catch (...) {
            finishFile(CompressionOutcome::failure("The background worker failed"));
        }
    });
}

void PmrController::finishFile(CompressionOutcome outcome) {
    // Refers into the batch, so it must not be used after startNext, which may release that batch.
    const std::string& path = batch_->files[batch_->next];
    batch_->results.emplace_back(path, std::move(outcome));
    // Advanced before publishing, so doneCount includes this file: after the first of three it is
    // 1.
    batch_->next += 1;
    publish(state_.copyWith(
        {.outcomes = listedResults(), .doneCount = static_cast<int>(batch_->next)}));
    startNext();
}

}  // namespace pelmora
