#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "di/app_strings_provider.h"
#include "pmr_controller.h"
#include "ui/home_view/file_picker.h"
#include "ui/home_view/file_row_model.h"

namespace pelmora {

// A digit string read as a decimal integer; nothing for an empty text, a non-digit or more
// digits than a 64-bit integer holds.
std::optional<int64_t> readDecimal(std::string_view text);

// What the compressor's screen binds to, as the QML singleton `Home`: every text of the control
// panel and the results area in the current language, which controls react, and the actions,
// each one operation of the job controller. The QML views only lay these out.
class HomeViewModel : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Home)
    QML_SINGLETON

    // Control panel.
    Q_PROPERTY(QStringList modeLabels READ modeLabels NOTIFY textsChanged)
    Q_PROPERTY(int modeIndex READ modeIndex NOTIFY settingsChanged)
    Q_PROPERTY(bool qualityMode READ qualityMode NOTIFY settingsChanged)
    Q_PROPERTY(int quality READ quality NOTIFY settingsChanged)
    Q_PROPERTY(QString qualityLabel READ qualityLabel NOTIFY settingsChanged)
    Q_PROPERTY(QString targetLabel READ targetLabel NOTIFY textsChanged)
    Q_PROPERTY(QStringList unitLabels READ unitLabels NOTIFY textsChanged)
    Q_PROPERTY(int unitIndex READ unitIndex NOTIFY settingsChanged)
    Q_PROPERTY(QString maxSideLabel READ maxSideLabel NOTIFY textsChanged)
    Q_PROPERTY(QString outDirHeader READ outDirHeader NOTIFY textsChanged)
    Q_PROPERTY(QString outDirText READ outDirText NOTIFY settingsChanged)
    Q_PROPERTY(QString outDirToolTip READ outDirToolTip NOTIFY settingsChanged)
    Q_PROPERTY(bool outDirChosen READ outDirChosen NOTIFY settingsChanged)
    Q_PROPERTY(QString chooseFolderText READ chooseFolderText NOTIFY textsChanged)
    Q_PROPERTY(QString resetFolderText READ resetFolderText NOTIFY textsChanged)
    Q_PROPERTY(QString filesHeader READ filesHeader NOTIFY textsChanged)
    Q_PROPERTY(QString addFilesToolTip READ addFilesToolTip NOTIFY textsChanged)
    Q_PROPERTY(QString clearListToolTip READ clearListToolTip NOTIFY textsChanged)
    Q_PROPERTY(QString emptyFilesText READ emptyFilesText NOTIFY textsChanged)
    Q_PROPERTY(QString removeToolTip READ removeToolTip NOTIFY textsChanged)
    Q_PROPERTY(bool filesEmpty READ filesEmpty NOTIFY filesChanged)
    Q_PROPERTY(QString infoText READ infoText NOTIFY textsChanged)
    Q_PROPERTY(QString compressText READ compressText NOTIFY filesChanged)
    // Whether each control reacts. The settings and the folder stay open during a run: they apply
    // to later files and runs.
    Q_PROPERTY(bool modeEnabled READ settingEnabled CONSTANT)
    Q_PROPERTY(bool qualityEnabled READ settingEnabled CONSTANT)
    Q_PROPERTY(bool targetEnabled READ settingEnabled CONSTANT)
    Q_PROPERTY(bool unitEnabled READ settingEnabled CONSTANT)
    Q_PROPERTY(bool maxSideEnabled READ settingEnabled CONSTANT)
    Q_PROPERTY(bool chooseFolderEnabled READ settingEnabled CONSTANT)
    Q_PROPERTY(bool resetFolderEnabled READ settingEnabled CONSTANT)
    Q_PROPERTY(bool addEnabled READ addEnabled NOTIFY filesChanged)
    Q_PROPERTY(bool clearEnabled READ clearEnabled NOTIFY filesChanged)
    Q_PROPERTY(bool removeEnabled READ removeEnabled NOTIFY filesChanged)
    Q_PROPERTY(bool compressEnabled READ compressEnabled NOTIFY filesChanged)

    // Results area: which of its three views shows.
    Q_PROPERTY(ResultsView resultsView READ resultsView NOTIFY filesChanged)
    Q_PROPERTY(QString idleTitle READ idleTitle NOTIFY textsChanged)
    Q_PROPERTY(QString idleSubtitle READ idleSubtitle NOTIFY textsChanged)
    Q_PROPERTY(QString compressingText READ compressingText NOTIFY textsChanged)
    Q_PROPERTY(QString progressText READ progressText NOTIFY filesChanged)
    Q_PROPERTY(double progressValue READ progressValue NOTIFY filesChanged)
    Q_PROPERTY(bool progressIndeterminate READ progressIndeterminate NOTIFY filesChanged)
    Q_PROPERTY(bool headerVisible READ headerVisible NOTIFY filesChanged)
    Q_PROPERTY(QString headerText READ headerText NOTIFY filesChanged)
    // One row per listed file, for the file list and the result rows alike.
    Q_PROPERTY(FileRowModel* rows READ rows CONSTANT)

  public:
    // The invitation while no file is listed, the progress during a run, else the results.
    enum class ResultsView { Empty, Progress, Results };
    Q_ENUM(ResultsView)

    HomeViewModel(std::shared_ptr<PmrController> controller,
                  std::shared_ptr<CurrentAppStrings> strings, std::shared_ptr<FilePicker> picker,
                  QObject* parent = nullptr);

    // The singleton of an engine, made from the providers of the scope attached to it.
    static HomeViewModel* create(QQmlEngine* engine, QJSEngine*);

    QStringList modeLabels() const;
    int modeIndex() const;
    bool qualityMode() const;
    int quality() const;
    QString qualityLabel() const;
    QString targetLabel() const;
    QStringList unitLabels() const;
    int unitIndex() const;
    QString maxSideLabel() const;
    QString outDirHeader() const;
    QString outDirText() const;
    QString outDirToolTip() const;
    bool outDirChosen() const;
    QString chooseFolderText() const;
    QString resetFolderText() const;
    QString filesHeader() const;
    QString addFilesToolTip() const;
    QString clearListToolTip() const;
    QString emptyFilesText() const;
    QString removeToolTip() const;
    bool filesEmpty() const;
    QString infoText() const;
    QString compressText() const;
    bool settingEnabled() const { return true; }
    bool addEnabled() const;
    bool clearEnabled() const;
    bool removeEnabled() const;
    bool compressEnabled() const;

    ResultsView resultsView() const;
    QString idleTitle() const;
    QString idleSubtitle() const;
    QString compressingText() const;
    QString progressText() const;
    double progressValue() const;
    bool progressIndeterminate() const;
    bool headerVisible() const;
    QString headerText() const;
    FileRowModel* rows() { return &rows_; }

    // The values in effect as the fields show them: the target (also once its editing ends);
    // the longest side, empty for 0 (only when the field is made).
    Q_INVOKABLE QString targetText() const;
    Q_INVOKABLE QString maxSideText() const;
    // The slider's value as a whole quality, as its label shows it while dragged.
    Q_INVOKABLE int roundedQuality(double value) const;

    Q_INVOKABLE void selectMode(int index);
    Q_INVOKABLE void selectUnit(int index);
    Q_INVOKABLE void setQuality(double value);
    // Typed text: a target that does not read changes nothing; a longest side that does not
    // read is 0 (keep the size).
    Q_INVOKABLE void editTarget(const QString& text);
    Q_INVOKABLE void editMaxSide(const QString& text);
    Q_INVOKABLE void chooseFolder();
    Q_INVOKABLE void resetFolder();
    Q_INVOKABLE void addFiles();
    Q_INVOKABLE void clearFiles();
    Q_INVOKABLE void removeFile(const QString& path);
    Q_INVOKABLE void compressAll();

  signals:
    // Each property notifies through the signal of its group: the texts that follow the language
    // alone; the settings and the output folder; the list and the run.
    void textsChanged();
    void settingsChanged();
    void filesChanged();

  private:
    // Brings the rows up to the current state and language.
    void refreshRows();
    // Announces the groups that the new state changes.
    void announceState();
    const AppStrings& text() const { return strings_->strings(); }
    const PmrState& state() const { return controller_->state(); }

    std::shared_ptr<PmrController> controller_;
    std::shared_ptr<CurrentAppStrings> strings_;
    std::shared_ptr<FilePicker> picker_;
    FileRowModel rows_;
    // The state as last announced, to tell which group a new state changes.
    PmrState shown_;
};

}  // namespace pelmora
