#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QTranslator>
#include <QVariantList>
#include <QVariantMap>
#include <memory>

#include "app/app_spec.h"
#include "app/tavrin_locale_controller.h"
#include "platform/system_color_scheme.h"
#include "ui/theme_mode_controller.h"

namespace tavrin {

// What the frame's screens bind to, as the QML singleton `Tavrin`: the tool's description, the
// current language with every text of the chrome, the theme with its colours, and the actions
// of the header and footer. It computes every text and rule; the QML views only lay them out.
class TavrinFrame : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Tavrin)
    QML_SINGLETON

    // The tool.
    Q_PROPERTY(QString appName READ appName CONSTANT)
    Q_PROPERTY(QString appVersion READ appVersion CONSTANT)
    Q_PROPERTY(QString versionLabel READ versionLabel CONSTANT)
    Q_PROPERTY(QString homepage READ homepage CONSTANT)

    // The language and the texts that follow it.
    Q_PROPERTY(QString localeCode READ localeCode NOTIFY localeChanged)
    Q_PROPERTY(int localeIndex READ localeIndex NOTIFY localeChanged)
    Q_PROPERTY(QStringList languageNames READ languageNames CONSTANT)
    Q_PROPERTY(QString fontFamily READ fontFamily NOTIFY localeChanged)
    Q_PROPERTY(QVariantMap strings READ strings NOTIFY localeChanged)
    Q_PROPERTY(QString footerText READ footerText NOTIFY localeChanged)
    Q_PROPERTY(QString footerUrl READ footerUrl NOTIFY localeChanged)

    // The theme.
    Q_PROPERTY(QString themeMode READ themeMode NOTIFY themeChanged)
    Q_PROPERTY(bool dark READ dark NOTIFY themeChanged)
    Q_PROPERTY(QString themeButtonIcon READ themeButtonIcon NOTIFY themeChanged)
    Q_PROPERTY(QString themeButtonTooltip READ themeButtonTooltip NOTIFY themeChanged)
    Q_PROPERTY(QVariantMap colors READ colors NOTIFY themeChanged)
    Q_PROPERTY(QVariantMap textStyles READ textStyles CONSTANT)
    Q_PROPERTY(QVariantMap shapes READ shapes CONSTANT)
    Q_PROPERTY(QString iconFontFamily READ iconFontFamily CONSTANT)

  public:
    TavrinFrame(std::shared_ptr<const AppSpec> appSpec,
                std::shared_ptr<TavrinLocaleController> locale,
                std::shared_ptr<ThemeModeController> themeMode,
                std::shared_ptr<SystemColorScheme> systemColorScheme, QObject* parent = nullptr);

    // The singleton of an engine, made from the providers of the scope attached to it.
    static TavrinFrame* create(QQmlEngine* engine, QJSEngine*);

    QString appName() const;
    QString appVersion() const;
    QString versionLabel() const;
    QString homepage() const;

    QString localeCode() const;
    int localeIndex() const;
    QStringList languageNames() const;
    QString fontFamily() const;
    QVariantMap strings() const;
    QString footerText() const;
    QString footerUrl() const;

    QString themeMode() const;
    bool dark() const;
    // The icon name of the theme button: that of the mode a press switches to.
    QString themeButtonIcon() const;
    QString themeButtonTooltip() const;
    QVariantMap colors() const;
    QVariantMap textStyles() const;
    QVariantMap shapes() const;
    QString iconFontFamily() const;

    // The glyph of a named icon of the icon font; empty for an unknown name.
    Q_INVOKABLE QString icon(const QString& name) const;
    // A section title as its header shows it.
    Q_INVOKABLE QString sectionTitle(const QString& title) const;
    // The About dialog's legal line, with the year of the moment it is asked for.
    Q_INVOKABLE QString aboutLegalese() const;
    // The components and their licences: a list of {name, copyright, licence, text}.
    Q_INVOKABLE QVariantList licences() const;

    // The header's and footer's actions; none is waited for and their failures are not shown.
    Q_INVOKABLE void toggleTheme();
    Q_INVOKABLE void setLocale(int index);
    Q_INVOKABLE void openFooterLink();
    Q_INVOKABLE void openHomepage();

  signals:
    void localeChanged();
    void themeChanged();

  private:
    void applyLocale();
    // Qt's own windows (the file dialogs) follow the theme.
    void applyDialogPalette();

    std::shared_ptr<const AppSpec> spec_;
    std::shared_ptr<TavrinLocaleController> locale_;
    std::shared_ptr<ThemeModeController> themeMode_;
    std::shared_ptr<SystemColorScheme> systemColorScheme_;
    std::unique_ptr<QTranslator> qtTranslations_;
};

}  // namespace tavrin
