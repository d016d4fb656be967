/*
 * Turns the state of the locale, theme-mode and system-colour controllers into values QML can bind
 * to. `create` takes these shared objects from the engine's provider scope, and the constructor
 * subscribes to their signals and brings Qt's global locale, translations and palette in line. An
 * action such as `setLocale` changes a controller, whose `changed` signal comes back as
 * `localeChanged` or `themeChanged`, upon which QML reads the getters again. The getters keep no
 * cache and compute from the current state, so a value that depends on state needs a property with
 * the matching notify signal.
 */
#include "app/tavrin_frame.h"

#include <QColor>
#include <QDate>
#include <QDebug>
#include <QGuiApplication>
#include <QLocale>
#include <exception>

#include "app/qt_translations.h"
#include "app/tavrin_control_strings.h"
#include "app/tavrin_licences.h"
#include "app/tavrin_providers.h"
#include "app/tavrin_shell.h"
#include "app/tavrin_shell_strings.h"
#include "platform/open_url.h"
#include "ui/dialog_palette.h"
#include "ui/tavrin_fonts.h"
#include "ui/tavrin_icons.h"
#include "ui/tavrin_section_header.h"
#include "ui/tavrin_theme.h"

namespace tavrin {

namespace {

// Copies the bytes by length, so the view needs no terminating zero and may point into a temporary
// that dies after the call.
QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// `fromRgba` keeps the alpha byte, which the QColor constructor taking a QRgb ignores: 0x80FF0000
// becomes red with alpha 128, not opaque red.
QColor qc(uint32_t argb) {
    return QColor::fromRgba(argb);
}

QVariantMap style(const TavrinTextStyle& s) {
    return {{"size", s.size},
            {"weight", s.weight},
            {"letterSpacing", s.letterSpacing},
            {"lineHeight", s.lineHeight}};
}

// Opening a link is started and forgotten: a failure only reaches the log.
void openAndForget(const std::string& url) {
    // The callers are invoked from QML, and an exception must not travel through the QML engine,
    // so it ends here.
    try {
        openUrl(url);
    } catch (const std::exception& e) {
        // The message goes in as an argument because a link may contain percent signs, which a
        // format string would interpret.
        qWarning("%s", e.what());
    }
}

}  // namespace

// The parameters are moved into the members and are null afterwards, so the body must use the
// members alone.
TavrinFrame::TavrinFrame(std::shared_ptr<const AppSpec> appSpec,
                         std::shared_ptr<TavrinLocaleController> locale,
                         std::shared_ptr<ThemeModeController> themeMode,
                         std::shared_ptr<SystemColorScheme> systemColorScheme, QObject* parent)
    : QObject(parent),
      spec_(std::move(appSpec)),
      locale_(std::move(locale)),
      themeMode_(std::move(themeMode)),
      systemColorScheme_(std::move(systemColorScheme)) {
    // Qt's default locale and translations are switched before the signal, so that bindings
    // evaluated in response already see the new language.
    connect(locale_.get(), &TavrinLocaleController::changed, this, [this] {
        applyLocale();
        emit localeChanged();
        // The theme button's tooltip is a text of the language too.
        emit themeChanged();
    });
    connect(themeMode_.get(), &ThemeModeController::changed, this, &TavrinFrame::themeChanged);
    // Hooked to the frame's own signal, so the three sources of a theme change are covered by one
    // connection. A language change passes here too and sets the same palette again.
    connect(this, &TavrinFrame::themeChanged, this, &TavrinFrame::applyDialogPalette);
    // With a fixed light or dark mode the system's preference does not enter `dark`, so a change
    // of it is dropped.
    connect(systemColorScheme_.get(), &SystemColorScheme::changed, this, [this] {
        if (themeMode_->state() == ThemeMode::system) emit themeChanged();
    });
    // The connections report later changes only; the initial state has to be applied by hand.
    applyLocale();
    applyDialogPalette();
}

TavrinFrame* TavrinFrame::create(QQmlEngine* engine, QJSEngine*) {
    ProviderScope* scope = ProviderScope::of(*engine);
    if (!scope) {
        // No exception through the QML engine: the screens then fail to load with this message.
        qCritical(
            "Tavrin needs the provider scope that TavrinBootstrap::run attaches to the engine");
        return nullptr;
    }
    // Missing fonts are no reason to stop: the frame is still created and the names go to the log.
    if (const QStringList missing = ensureTavrinFonts(); !missing.isEmpty()) {
        qWarning("Fonts missing: %s", qPrintable(missing.join(", ")));
    }
    // The language is resolved before the theme mode, as the root view watches them.
    auto appSpec = scope->get(appSpecProvider);
    // Separate statements fix the order of creation. As arguments of one constructor call these
    // lookups could run in any order, since C++ leaves that unspecified.
    auto locale = scope->get(tavrinLocaleProvider);
    auto themeMode = scope->get(themeModeProvider);
    return new TavrinFrame(std::move(appSpec), std::move(locale), std::move(themeMode),
                           scope->get(systemColorSchemeProvider));
}

// Both effects are process-wide, not limited to this engine. The translator is held in
// `qtTranslations_`, which the install function receives so that it can work on the one from the
// previous language.
void TavrinFrame::applyLocale() {
    // Qt's own locale-aware formatting follows the interface language (language only).
    QLocale::setDefault(QLocale(qs(tavrin::localeCode(locale_->state()))));
    installQtTranslations(qtTranslations_, tavrin::localeCode(locale_->state()));
}

// Sets the application's palette from the same light or dark choice that `colors` uses, so Qt's
// windows and the QML views agree.
void TavrinFrame::applyDialogPalette() {
    const TavrinTheme& theme = dark() ? TavrinTheme::dark() : TavrinTheme::light();
    QGuiApplication::setPalette(dialogPalette(theme.colorScheme));
}

QString TavrinFrame::appName() const {
    return QString::fromStdString(spec_->name);
}
QString TavrinFrame::appVersion() const {
    return QString::fromStdString(spec_->version);
}
QString TavrinFrame::versionLabel() const {
    // The namespace must be spelled out: inside the class the plain name finds this member
    // function, which takes no arguments. The same holds for `localeCode`, `footerText`,
    // `footerUrl` and `aboutLegalese`.
    return QString::fromStdString(tavrin::versionLabel(*spec_));
}
QString TavrinFrame::homepage() const {
    return QString::fromStdString(spec_->homepage);
}

QString TavrinFrame::localeCode() const {
    return qs(tavrin::localeCode(locale_->state()));
}

// The enumeration and `kTavrinLocales` share one order, so this number also indexes
// `languageNames` and is what `setLocale` accepts: Japanese is 14 in all three. Reordering just
// one of them would select the wrong language.
int TavrinFrame::localeIndex() const {
    return static_cast<int>(locale_->state());
}

QStringList TavrinFrame::languageNames() const {
    QStringList names;
    for (TavrinLocale locale : kTavrinLocales) names.append(qs(nativeName(locale)));
    return names;
}

QString TavrinFrame::fontFamily() const {
    // Han characters are drawn in the style of the language that reads them; other scripts in
    // the Latin and Cyrillic family, with the system's fallback for the menu's CJK names.
    switch (locale_->state()) {
        case TavrinLocale::zh:
            return "Noto Sans CJK SC";
        case TavrinLocale::ja:
            return "Noto Sans CJK JP";
        case TavrinLocale::ko:
            return "Noto Sans CJK KR";
        default:
            return "Roboto";
    }
}

// The keys are the names QML looks up, so renaming one here leaves its view without a text and
// gives no compile error. The whole map is rebuilt on a read and replaced as a unit when the
// language changes.
QVariantMap TavrinFrame::strings() const {
    const TavrinShellStrings& s = tavrinShellStringsFor(locale_->state());
    const TavrinControlStrings& c = tavrinControlStringsFor(locale_->state());
    return {
        {"switchToDark", qs(s.switchToDark)},
        {"switchToSystem", qs(s.switchToSystem)},
        {"switchToLight", qs(s.switchToLight)},
        {"interfaceLanguage", qs(s.interfaceLanguage)},
        {"about", qs(s.about)},
        {"freeNotice", qs(s.freeNotice)},
        {"tagline", qs(s.tagline)},
        {"feedback", qs(s.feedback)},
        {"viewLicenses", qs(c.viewLicenses)},
        {"close", qs(c.close)},
        {"showMenu", qs(c.showMenu)},
        {"licenses", qs(c.licenses)},
        {"back", qs(c.back)},
    };
}

QString TavrinFrame::footerText() const {
    return qs(tavrin::footerText(*spec_, tavrinShellStringsFor(locale_->state())));
}

QString TavrinFrame::footerUrl() const {
    return qs(tavrin::footerUrl(*spec_, locale_->state()));
}

QString TavrinFrame::themeMode() const {
    return qs(themeModeName(themeMode_->state()));
}

// Light and dark answer directly; system leaves the switch and asks the platform. Without a
// default branch the compiler can warn when a mode is added.
bool TavrinFrame::dark() const {
    switch (themeMode_->state()) {
        case ThemeMode::light:
            return false;
        case ThemeMode::dark:
            return true;
        case ThemeMode::system:
            break;
    }
    return systemColorScheme_->prefersDark();
}

QString TavrinFrame::themeButtonIcon() const {
    // The icon depends on the mode alone, so empty strings are passed here; the tooltip below
    // needs the real ones.
    return qs(themeButtonFor(themeMode_->state(), {}).icon);
}

QString TavrinFrame::themeButtonTooltip() const {
    return qs(themeButtonFor(themeMode_->state(), tavrinShellStringsFor(locale_->state())).tooltip);
}

// Picks one of the two themes by `dark` and flattens its scheme and its few extra colours into a
// single map. A switch of theme therefore reaches QML as one new value.
QVariantMap TavrinFrame::colors() const {
    const TavrinTheme& theme = dark() ? TavrinTheme::dark() : TavrinTheme::light();
    const TavrinColorScheme& s = theme.colorScheme;
    return {
        {"primary", qc(s.primary)},
        {"onPrimary", qc(s.onPrimary)},
        {"primaryContainer", qc(s.primaryContainer)},
        {"onPrimaryContainer", qc(s.onPrimaryContainer)},
        {"secondary", qc(s.secondary)},
        {"onSecondary", qc(s.onSecondary)},
        {"secondaryContainer", qc(s.secondaryContainer)},
        {"onSecondaryContainer", qc(s.onSecondaryContainer)},
        {"tertiary", qc(s.tertiary)},
        {"onTertiary", qc(s.onTertiary)},
        {"tertiaryContainer", qc(s.tertiaryContainer)},
        {"onTertiaryContainer", qc(s.onTertiaryContainer)},
        {"error", qc(s.error)},
        {"onError", qc(s.onError)},
        {"errorContainer", qc(s.errorContainer)},
        {"onErrorContainer", qc(s.onErrorContainer)},
        {"surface", qc(s.surface)},
        {"onSurface", qc(s.onSurface)},
        {"surfaceVariant", qc(s.surfaceVariant)},
        {"onSurfaceVariant", qc(s.onSurfaceVariant)},
        {"surfaceContainerLowest", qc(s.surfaceContainerLowest)},
        {"surfaceContainerLow", qc(s.surfaceContainerLow)},
        {"surfaceContainer", qc(s.surfaceContainer)},
        {"surfaceContainerHigh", qc(s.surfaceContainerHigh)},
        {"surfaceContainerHighest", qc(s.surfaceContainerHighest)},
        {"outline", qc(s.outline)},
        {"outlineVariant", qc(s.outlineVariant)},
        {"inverseSurface", qc(s.inverseSurface)},
        {"onInverseSurface", qc(s.onInverseSurface)},
        {"inversePrimary", qc(s.inversePrimary)},
        {"shadow", qc(s.shadow)},
        {"scrim", qc(s.scrim)},
        {"pageBackground", qc(theme.pageBackground)},
        {"appBarBackground", qc(theme.appBarBackground)},
        {"card", qc(theme.cardColor)},
        {"cardBorder", qc(theme.cardBorderColor)},
    };
}

// Declared CONSTANT, so QML does not expect it to change. The light theme stands for both here and
// in `shapes`; text sizes or radii that differed in the dark theme would not show.
QVariantMap TavrinFrame::textStyles() const {
    const TavrinTextTheme& t = TavrinTheme::light().textTheme;
    return {
        {"titleLarge", style(t.titleLarge)},   {"titleMedium", style(t.titleMedium)},
        {"bodyLarge", style(t.bodyLarge)},     {"bodyMedium", style(t.bodyMedium)},
        {"bodySmall", style(t.bodySmall)},     {"labelLarge", style(t.labelLarge)},
        {"labelMedium", style(t.labelMedium)}, {"labelSmall", style(t.labelSmall)},
    };
}

QVariantMap TavrinFrame::shapes() const {
    const TavrinTheme& t = TavrinTheme::light();
    return {
        {"cardRadius", t.cardRadius},
        {"cardElevation", t.cardElevation},
        {"buttonRadius", t.buttonRadius},
        {"fieldRadius", t.textFieldRadius},
        {"fieldDense", t.denseTextFields},
        {"dividerSpace", t.dividerSpace},
        {"appBarScrolledUnderElevation", t.appBarScrolledUnderElevation},
    };
}

QString TavrinFrame::iconFontFamily() const {
    return qs(kTavrinIconFontFamily);
}

QString TavrinFrame::icon(const QString& name) const {
    const char32_t codePoint = tavrinIconCodePoint(name.toStdString());
    // Zero means an unknown name and must not become a string holding a null character. `fromUcs4`
    // also handles code points above 0xFFFF, which take two QChars.
    if (codePoint == 0) return {};
    return QString::fromUcs4(&codePoint, 1);
}

QString TavrinFrame::sectionTitle(const QString& title) const {
    return tavrinSectionTitle(title);
}

// A method rather than a property, since no signal tells QML that the year has changed.
QString TavrinFrame::aboutLegalese() const {
    return qs(tavrin::aboutLegalese(*spec_, tavrinShellStringsFor(locale_->state()),
                                    QDate::currentDate().year()));
}

QVariantList TavrinFrame::licences() const {
    QVariantList list;
    for (const TavrinComponentLicence& l : tavrinComponentLicences()) {
        list.append(QVariantMap{{"name", l.name},
                                {"copyright", l.copyright},
                                {"licence", l.licenceName},
                                {"text", l.text}});
    }
    return list;
}

// Emits nothing itself: the screens are updated through the controller's `changed` signal,
// connected in the constructor.
void TavrinFrame::toggleTheme() {
    themeMode_->toggle();
}

void TavrinFrame::setLocale(int index) {
    // The comparison is done on signed numbers before the cast, as -1 would turn into a huge
    // size_t. With 16 languages, 0 to 15 pass and anything else is ignored.
    if (index < 0 || index >= static_cast<int>(kTavrinLocales.size())) return;
    locale_->set(kTavrinLocales[static_cast<size_t>(index)]);
}

void TavrinFrame::openFooterLink() {
    // The address is worked out at the press, so it follows the language in use at that moment.
    openAndForget(tavrin::footerUrl(*spec_, locale_->state()));
}

void TavrinFrame::openHomepage() {
    openAndForget(aboutUrl(*spec_));
}

}  // namespace tavrin
