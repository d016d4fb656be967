// The file-selection plug-in's native part on Linux: Qt's file dialogs, opened window-modal and
// answered through their signals so that the event loop keeps running.
#include <QFileDialog>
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

QFileDialog* makeDialog(const engine::FileDialogOptions& options, QFileDialog::FileMode mode) {
    auto* dialog = new QFileDialog();
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setFileMode(mode);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    if (mode == QFileDialog::Directory) dialog->setOption(QFileDialog::ShowDirsOnly);
    QStringList filters;
    for (const auto& group : options.typeGroups) filters << nameFilter(group);
    if (!filters.isEmpty()) dialog->setNameFilters(filters);
    if (options.initialDirectory) {
        dialog->setDirectory(QString::fromStdString(*options.initialDirectory));
    }
    if (options.confirmButtonText) {
        dialog->setLabelText(QFileDialog::Accept,
                             QString::fromStdString(*options.confirmButtonText));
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
    void openFiles(const engine::FileDialogOptions& options,
                   std::function<void(std::vector<std::string>)> done) override {
        QFileDialog* dialog = makeDialog(options, QFileDialog::ExistingFiles);
        QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done](int result) {
            done(result == QDialog::Accepted ? selected(*dialog) : std::vector<std::string>{});
        });
        dialog->open();
    }

    void chooseFolder(const engine::FileDialogOptions& options,
                      std::function<void(std::optional<std::string>)> done) override {
        QFileDialog* dialog = makeDialog(options, QFileDialog::Directory);
        QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done](int result) {
            const auto paths =
                result == QDialog::Accepted ? selected(*dialog) : std::vector<std::string>{};
            done(paths.empty() ? std::nullopt : std::optional<std::string>(paths.front()));
        });
        dialog->open();
    }
};

}  // namespace

extern "C" void file_selection_plugin_register(EnginePluginRegistrarRef ref) {
    engine::PluginRegistrar::from(ref).setPlugin(std::make_unique<QtFileSelection>());
}
