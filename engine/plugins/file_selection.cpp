// The file-selection plug-in's native part on Linux: Qt's file dialogs, opened window-modal and
// answered through their signals so that the event loop keeps running. A dialog ends with the
// engine's window, so that closing the window while a dialog is open still ends the program.
#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QStringList>

#include "engine/file_selection_plugin.h"
#include "engine_plugins.h"

namespace {

QString nameFilter(const engine::FileTypeGroup& group) {
    QStringList patterns;
    for (const auto& extension : group.extensions) {
        patterns << QStringLiteral("*.") + QString::fromStdString(extension);
    }
    return QStringLiteral("%1 (%2)").arg(QString::fromStdString(group.label),
                                         patterns.join(QLatin1Char(' ')));
}

// Where a dialog opens when the caller names no folder: the user's pictures, else home; never
// the folder the program happened to be started from.
QString defaultFolder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QDir(pictures).exists()) return pictures;
    return QDir::homePath();
}

QFileDialog* makeDialog(const engine::FileDialogOptions& options, QFileDialog::FileMode mode,
                        QQuickWindow* view) {
    auto* dialog = new QFileDialog();
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setFileMode(mode);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    if (mode == QFileDialog::Directory) dialog->setOption(QFileDialog::ShowDirsOnly);
    QStringList filters;
    for (const auto& group : options.typeGroups) filters << nameFilter(group);
    if (!filters.isEmpty()) dialog->setNameFilters(filters);
    dialog->setDirectory(options.initialDirectory
                             ? QString::fromStdString(*options.initialDirectory)
                             : defaultFolder());
    if (options.confirmButtonText) {
        dialog->setLabelText(QFileDialog::Accept,
                             QString::fromStdString(*options.confirmButtonText));
    }
    if (view != nullptr) {
        // Cancelled when the window goes: the answer is "nothing chosen".
        QPointer<QFileDialog> guarded(dialog);
        const auto cancel = [guarded] {
            if (guarded) guarded->reject();
        };
        QObject::connect(view, &QWindow::visibleChanged, dialog, [cancel](bool visible) {
            if (!visible) cancel();
        });
        QObject::connect(view, &QObject::destroyed, dialog, cancel);
    }
    return dialog;
}

std::vector<std::string> selected(const QFileDialog& dialog) {
    std::vector<std::string> paths;
    for (const QString& file : dialog.selectedFiles()) paths.push_back(file.toStdString());
    return paths;
}

class QtFileSelection final : public engine::FileSelectionPlugin {
  public:
    explicit QtFileSelection(QQuickWindow* view) : view_(view) {}

    void openFiles(const engine::FileDialogOptions& options,
                   std::function<void(std::vector<std::string>)> done) override {
        QFileDialog* dialog = makeDialog(options, QFileDialog::ExistingFiles, view_);
        QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done](int result) {
            done(result == QDialog::Accepted ? selected(*dialog) : std::vector<std::string>{});
        });
        dialog->open();
    }

    void chooseFolder(const engine::FileDialogOptions& options,
                      std::function<void(std::optional<std::string>)> done) override {
        QFileDialog* dialog = makeDialog(options, QFileDialog::Directory, view_);
        QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done](int result) {
            const auto paths =
                result == QDialog::Accepted ? selected(*dialog) : std::vector<std::string>{};
            done(paths.empty() ? std::nullopt : std::optional<std::string>(paths.front()));
        });
        dialog->open();
    }

  private:
    QPointer<QQuickWindow> view_;
};

}  // namespace

extern "C" void file_selection_plugin_register(EnginePluginRegistrarRef ref) {
    engine::PluginRegistrar& registrar = engine::PluginRegistrar::from(ref);
    registrar.setPlugin(std::make_unique<QtFileSelection>(registrar.view()));
}
