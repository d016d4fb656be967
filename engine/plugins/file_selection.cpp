// The file-selection plug-in's native part on Linux: Qt's file dialogs, window-modal to the
// engine's window and answered through their signals so that the event loop keeps running. One
// dialog is open at a time; it opens centred on the window, in the folder the last one ended in.
// A dialog ends with the engine's window, so that closing the window while a dialog is open still
// ends the program.
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPointer>
#include <QQuickWindow>
#include <QScreen>
#include <QStandardPaths>
#include <QStringList>
#include <QTreeView>
#include <memory>

#include "engine/file_selection_plugin.h"
#include "engine_plugins.h"
#include "file_dialog_placement.h"

namespace {

// The extension "*" stands for every file, with or without an extension.
QString nameFilter(const engine::FileTypeGroup& group) {
    QStringList patterns;
    for (const auto& extension : group.extensions) {
        patterns << (extension == "*" ? QStringLiteral("*")
                                      : QStringLiteral("*.") + QString::fromStdString(extension));
    }
    return QStringLiteral("%1 (%2)").arg(QString::fromStdString(group.label),
                                         patterns.join(QLatin1Char(' ')));
}

// Where the first dialog opens when the caller names no folder: the user's pictures, else home;
// never the folder the program happened to be started from.
QString defaultFolder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QDir(pictures).exists()) return pictures;
    return QDir::homePath();
}

// Size, type and date as wide as the folder's entries need, each time a folder has been read;
// the name takes the rest of the width.
void fitColumnsToEntries(QFileDialog& dialog) {
    auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (tree == nullptr || model == nullptr) return;
    QHeaderView* header = tree->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    QObject::connect(model, &QFileSystemModel::directoryLoaded, tree, [tree] {
        for (int column = 1; column < tree->header()->count(); ++column) {
            tree->resizeColumnToContents(column);
        }
    });
}

// Sized and centred on the window, within the window's screen.
void place(QFileDialog& dialog, const QWindow* view) {
    QScreen* screen = view != nullptr ? view->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect owner = view != nullptr ? view->frameGeometry() : screen->availableGeometry();
    // Before it is shown the dialog has no frame yet: the window's is the nearest guess.
    const QMargins frame = view != nullptr ? view->frameMargins() : QMargins();
    const engine::DialogPlacement placement =
        engine::placeDialog(owner, screen->availableGeometry(), engine::kFileDialogSize, frame);
    dialog.resize(placement.size);
    dialog.move(placement.framePosition);
}

class QtFileSelection final : public engine::FileSelectionPlugin {
  public:
    explicit QtFileSelection(QQuickWindow* view) : view_(view) {}

    void openFiles(const engine::FileDialogOptions& options,
                   std::function<void(std::vector<std::string>)> done) override {
        if (raiseOpenDialog()) {
            answerLater([done] { done({}); });
            return;
        }
        QFileDialog* dialog = makeDialog(options, QFileDialog::ExistingFiles);
        QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done](int result) {
            done(result == QDialog::Accepted ? selected(*dialog) : std::vector<std::string>{});
        });
        dialog->open();
    }

    void chooseFolder(const engine::FileDialogOptions& options,
                      std::function<void(std::optional<std::string>)> done) override {
        if (raiseOpenDialog()) {
            answerLater([done] { done(std::nullopt); });
            return;
        }
        QFileDialog* dialog = makeDialog(options, QFileDialog::Directory);
        QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done](int result) {
            const auto paths =
                result == QDialog::Accepted ? selected(*dialog) : std::vector<std::string>{};
            done(paths.empty() ? std::nullopt : std::optional<std::string>(paths.front()));
        });
        dialog->open();
    }

  private:
    static std::vector<std::string> selected(const QFileDialog& dialog) {
        std::vector<std::string> paths;
        for (const QString& file : dialog.selectedFiles()) paths.push_back(file.toStdString());
        return paths;
    }

    // A second request while a dialog is open brings that dialog forward and is answered with
    // nothing, later, as a cancelled dialog would be.
    bool raiseOpenDialog() {
        if (state_->open.isNull()) return false;
        state_->open->raise();
        state_->open->activateWindow();
        return true;
    }
    static void answerLater(std::function<void()> answer) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(answer),
                                  Qt::QueuedConnection);
    }

    QFileDialog* makeDialog(const engine::FileDialogOptions& options, QFileDialog::FileMode mode) {
        auto* dialog = new QFileDialog();
        state_->open = dialog;
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setFileMode(mode);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        if (mode == QFileDialog::Directory) dialog->setOption(QFileDialog::ShowDirsOnly);
        QStringList filters;
        for (const auto& group : options.typeGroups) filters << nameFilter(group);
        if (!filters.isEmpty()) dialog->setNameFilters(filters);
        if (options.initialDirectory) {
            dialog->setDirectory(QString::fromStdString(*options.initialDirectory));
        } else {
            dialog->setDirectory(state_->lastFolder.isEmpty() ? defaultFolder()
                                                              : state_->lastFolder);
        }
        if (options.confirmButtonText) {
            dialog->setLabelText(QFileDialog::Accept,
                                 QString::fromStdString(*options.confirmButtonText));
        }
        fitColumnsToEntries(*dialog);
        place(*dialog, view_);
        // Where the user was when the dialog ended, chosen or cancelled, is where the next opens.
        QObject::connect(dialog, &QFileDialog::finished, dialog, [state = state_, dialog] {
            state->lastFolder = dialog->directory().absolutePath();
            state->open = nullptr;
        });
        if (view_ != nullptr) attachTo(*dialog, *view_);
        return dialog;
    }

    // Window-modal needs the window as the dialog's transient parent: a widget cannot have a Qt
    // Quick window as its parent, and without one the dialog would block nothing and could slip
    // behind the window.
    static void attachTo(QFileDialog& dialog, QQuickWindow& view) {
        dialog.winId();
        if (QWindow* handle = dialog.windowHandle()) handle->setTransientParent(&view);
        dialog.setWindowModality(Qt::WindowModal);
        // Cancelled when the window goes: the answer is "nothing chosen".
        QPointer<QFileDialog> guarded(&dialog);
        const auto cancel = [guarded] {
            if (guarded) guarded->reject();
        };
        QObject::connect(&view, &QWindow::visibleChanged, &dialog, [cancel](bool visible) {
            if (!visible) cancel();
        });
        QObject::connect(&view, &QObject::destroyed, &dialog, cancel);
    }

    // Shared with the dialogs' handlers, which may outlive this plug-in when it is replaced.
    struct State {
        QPointer<QFileDialog> open;
        QString lastFolder;
    };

    QPointer<QQuickWindow> view_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace

extern "C" void file_selection_plugin_register(EnginePluginRegistrarRef ref) {
    if (ref == nullptr) return;
    engine::PluginRegistrar& registrar = engine::PluginRegistrar::from(ref);
    registrar.setPlugin(std::make_unique<QtFileSelection>(registrar.view()));
}
