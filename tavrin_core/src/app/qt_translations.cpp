/*
 * Swaps the Qt translations in use for those of another language, with the caller's pointer as the
 * owner.
 */
#include "app/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

namespace tavrin {

bool installQtTranslations(std::unique_ptr<QTranslator>& installed, std::string_view languageCode) {
    // Removed before loading, so a failed load leaves none installed.
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    // A bare language picks Qt's file for its main territory (pt → pt_BR, zh → zh_CN).
    const QLocale locale(
        QString::fromUtf8(languageCode.data(), static_cast<qsizetype>(languageCode.size())));
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        return false;
    }
    QCoreApplication::installTranslator(translator.get());
    // Qt does not own the translator; `installed` must keep it alive.
    installed = std::move(translator);
    return true;
}

}  // namespace tavrin
