/*
 * Turns the controller's state and the current language's strings into the values QML binds to,
 * and hands QML's actions to the controller. Changes travel in a circle: an action calls the
 * controller, its stateChanged brings the rows up to date and announces the changed groups, and
 * QML then reads the getters again. The getters compute their values from the state and strings at
 * each call; only the rows and the last announced state are kept here.
 */
#include "ui/home_view/home_view_model.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "logic/compress/path_names.h"
#include "ui/home_view/row_texts.h"

namespace pelmora {

namespace {

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// Limits instead of wrapping: a typed 3000000000 becomes 2147483647 where int has 32 bits.
int clampToInt(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

// A null outcome means that the file has no result yet: the row stays Pending, with an empty
// status and output name.
FileRowModel::Row rowOf(const std::string& path, const CompressionOutcome* outcome,
                        const AppStrings& strings) {
    FileRowModel::Row row;
    row.path = q(path);
    row.name = q(baseName(path));
    if (outcome != nullptr) {
        row.kind = outcome->ok() ? FileRowModel::Kind::Success : FileRowModel::Kind::Failure;
        row.status = q(rowStatusText(*outcome, strings));
        if (outcome->outputPath) row.outputName = q(baseName(*outcome->outputPath));
    }
    return row;
}

}  // namespace

std::optional<int64_t> readDecimal(std::string_view text) {
    if (text.empty()) return std::nullopt;
    int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const int digit = c - '0';
        // Tested before multiplying, since signed overflow is undefined. With value
        // 922337203685477580, a digit 7 still fits and gives exactly INT64_MAX, while for 8 the
        // limit drops to 922337203685477579 and the text is refused.
        if (value > (INT64_MAX - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

HomeViewModel::HomeViewModel(std::shared_ptr<PmrController> controller,
                             std::shared_ptr<CurrentAppStrings> strings,
                             std::shared_ptr<FilePicker> picker, QObject* parent)
    : QObject(parent),
      controller_(std::move(controller)),
      strings_(std::move(strings)),
      picker_(std::move(picker)) {
    refreshRows();
    // The baseline for the first comparison; against a default state, the first change could also
    // announce groups that had not changed.
    shown_ = state();
    connect(controller_.get(), &PmrController::stateChanged, this, [this] {
        // The rows come first, so that whoever reacts to filesChanged already finds them current.
        refreshRows();
        announceState();
    });
    // Every group holds texts of the language.
    connect(strings_.get(), &CurrentAppStrings::changed, this, [this] {
        refreshRows();
        // The other two groups follow because some of their properties mix text with state, such
        // as qualityLabel, outDirText and compressText.
        emit textsChanged();
        emit settingsChanged();
        emit filesChanged();
    });
}

void HomeViewModel::announceState() {
    const PmrState& now = state();
    const bool settings = now.settings != shown_.settings || now.outDir != shown_.outDir;
    // Whatever else the state holds belongs to the list and the run.
    PmrState rest = now;
    // With the settings and folder set back to those last shown, any difference left lies in the
    // list or the run. A new quality alone thus emits only settingsChanged, and a further
    // doneCount only filesChanged. A field added to PmrState falls into the files group unless it
    // is handled here too.
    rest.settings = shown_.settings;
    rest.outDir = shown_.outDir;
    const bool files = rest != shown_;
    // Stored before the signals go out, so that a slot which changes the state again is compared
    // with this state and not with the older one.
    shown_ = now;
    if (settings) emit settingsChanged();
    if (files) emit filesChanged();
}

void HomeViewModel::refreshRows() {
    std::vector<FileRowModel::Row> next;
    next.reserve(state().files.size());
    for (const auto& path : state().files) {
        // findOutcome searches from the start for each file, so the cost grows with files times
        // outcomes.
        next.push_back(rowOf(path, findOutcome(state().outcomes, path), text()));
    }
    rows_.update(std::move(next));
}

QStringList HomeViewModel::modeLabels() const {
    return {q(text().modeQuality()), q(text().modeTarget())};
}
int HomeViewModel::modeIndex() const {
    // The index must match the order of modeLabels and the mapping in selectMode.
    return state().settings.mode == CompressionMode::quality ? 0 : 1;
}
bool HomeViewModel::qualityMode() const {
    return state().settings.mode == CompressionMode::quality;
}
int HomeViewModel::quality() const {
    return state().settings.quality;
}
QString HomeViewModel::qualityLabel() const {
    return q(text().qualityLabel(state().settings.quality));
}
QString HomeViewModel::targetLabel() const {
    return q(text().targetLabel());
}
QStringList HomeViewModel::unitLabels() const {
    return {q(text().unitKb()), q(text().unitMb())};
}
int HomeViewModel::unitIndex() const {
    // Same order as unitLabels and selectUnit.
    return state().settings.unit == SizeUnit::kb ? 0 : 1;
}
QString HomeViewModel::maxSideLabel() const {
    return q(text().maxSideLabel());
}
QString HomeViewModel::outDirHeader() const {
    return q(text().outDirHeader());
}
QString HomeViewModel::outDirText() const {
    return state().outDir ? q(*state().outDir) : q(text().outDirDefault());
}
QString HomeViewModel::outDirToolTip() const {
    return state().outDir ? q(*state().outDir) : QString();
}
bool HomeViewModel::outDirChosen() const {
    return state().outDir.has_value();
}
QString HomeViewModel::chooseFolderText() const {
    return q(text().chooseFolder());
}
QString HomeViewModel::resetFolderText() const {
    return q(text().resetFolder());
}
QString HomeViewModel::filesHeader() const {
    return q(text().filesHeader());
}
QString HomeViewModel::addFilesToolTip() const {
    return q(text().addFiles());
}
QString HomeViewModel::clearListToolTip() const {
    return q(text().clearList());
}
QString HomeViewModel::emptyFilesText() const {
    return q(text().emptyFiles());
}
QString HomeViewModel::removeToolTip() const {
    return q(text().remove());
}
bool HomeViewModel::filesEmpty() const {
    return state().files.empty();
}
QString HomeViewModel::infoText() const {
    return q(text().infoText());
}
QString HomeViewModel::compressText() const {
    return q(text().compressButton(static_cast<int>(state().files.size())));
}

bool HomeViewModel::addEnabled() const {
    return !state().busy;
}
bool HomeViewModel::clearEnabled() const {
    return !state().busy && !state().files.empty();
}
bool HomeViewModel::removeEnabled() const {
    return !state().busy;
}
bool HomeViewModel::compressEnabled() const {
    return !state().busy && !state().files.empty();
}

HomeViewModel::ResultsView HomeViewModel::resultsView() const {
    // Tested before busy, so an empty list shows the invitation even while a run is going on.
    if (state().files.empty()) return ResultsView::Empty;
    if (state().busy) return ResultsView::Progress;
    return ResultsView::Results;
}
QString HomeViewModel::idleTitle() const {
    return q(text().idleTitle());
}
QString HomeViewModel::idleSubtitle() const {
    return q(text().idleSubtitle());
}
QString HomeViewModel::compressingText() const {
    return q(text().compressing());
}
QString HomeViewModel::progressText() const {
    return q(text().progressLine(state().doneCount, state().totalCount));
}
double HomeViewModel::progressValue() const {
    // Avoids dividing by zero; progressIndeterminate is true in the same case. Otherwise 3 of 4
    // files give 0.75.
    if (state().totalCount == 0) return 0;
    return static_cast<double>(state().doneCount) / state().totalCount;
}
bool HomeViewModel::progressIndeterminate() const {
    return state().totalCount == 0;
}
bool HomeViewModel::headerVisible() const {
    // One success is enough; failures alone leave no saving to report, as savedFraction skips
    // them.
    return std::any_of(state().outcomes.begin(), state().outcomes.end(),
                       [](const auto& entry) { return entry.second.ok(); });
}
QString HomeViewModel::headerText() const {
    return q(text().headerSaved(percentOf(state().savedFraction())));
}
QString HomeViewModel::targetText() const {
    return QString::number(state().settings.targetValue);
}
QString HomeViewModel::maxSideText() const {
    const int side = state().settings.maxDimension;
    // The counterpart of editMaxSide, which reads an empty field as 0.
    return side == 0 ? QString() : QString::number(side);
}
int HomeViewModel::roundedQuality(double value) const {
    // Halves round away from zero: 79.5 becomes 80. setQuality rounds through here as well, so the
    // stored value agrees with the label shown while dragging.
    return static_cast<int>(std::lround(value));
}

void HomeViewModel::selectMode(int index) {
    // Any index other than 0 selects the target size.
    controller_->setMode(index == 0 ? CompressionMode::quality : CompressionMode::targetSize);
}
void HomeViewModel::selectUnit(int index) {
    controller_->setUnit(index == 0 ? SizeUnit::kb : SizeUnit::mb);
}
void HomeViewModel::setQuality(double value) {
    controller_->setQuality(roundedQuality(value));
}
void HomeViewModel::editTarget(const QString& typed) {
    // An empty or half-typed text keeps the previous target, so clearing the field to type a new
    // number does not store a 0.
    if (auto value = readDecimal(typed.toStdString()))
        controller_->setTargetValue(clampToInt(*value));
}
void HomeViewModel::editMaxSide(const QString& typed) {
    // Here an empty text is a valid entry, so whatever does not read falls back to 0 instead of
    // being ignored.
    controller_->setMaxDimension(clampToInt(readDecimal(typed.toStdString()).value_or(0)));
}
void HomeViewModel::chooseFolder() {
    // The answer may come after the screen has gone, so the callback captures neither this nor an
    // owning pointer; if the controller no longer exists, the answer is dropped.
    std::weak_ptr<PmrController> controller = controller_;
    picker_->chooseFolder([controller](std::optional<std::string> folder) {
        // A cancelled dialog must stop here: passed on, the empty value would reset the folder,
        // just as resetFolder does.
        if (!folder) return;
        if (auto c = controller.lock()) c->setOutDir(std::move(folder));
    });
}
void HomeViewModel::resetFolder() {
    controller_->setOutDir(std::nullopt);
}
void HomeViewModel::addFiles() {
    // Held weakly for the same reason as in chooseFolder.
    std::weak_ptr<PmrController> controller = controller_;
    picker_->openImages(text().imagesFilter(), text().allFilesFilter(),
                        [controller](std::vector<std::string> paths) {
                            if (paths.empty()) return;
                            if (auto c = controller.lock()) c->addFiles(paths);
                        });
}
void HomeViewModel::clearFiles() {
    controller_->clearFiles();
}
void HomeViewModel::removeFile(const QString& path) {
    controller_->removeFile(path.toStdString());
}
void HomeViewModel::compressAll() {
    // The returned future is dropped, which neither stops nor waits for the run; progress and
    // results arrive through stateChanged.
    controller_->compressAll();
}

}  // namespace pelmora
