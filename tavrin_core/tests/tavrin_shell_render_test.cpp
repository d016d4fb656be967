// Renders the frame's chrome offscreen, in light and dark and in every language, and checks that
// what must stay visible does. Screenshots go to screenshots/ in the test's working folder.
#include <gtest/gtest.h>

#include <QtQml/qqmlextensionplugin.h>
#include <QDate>
#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <memory>

#include "app/app_providers.h"
#include "app/tavrin_frame.h"
#include "app/tavrin_providers.h"
#include "app/tavrin_shell.h"
#include "fake_settings_service.h"
#include "tavrin_links.h"
#include "ui/tavrin_theme.h"

namespace tavrin {
namespace {

// The scene Shell loads unless a test passes its own. The constructor casts the created root to
// QQuickItem, so any replacement also needs an Item at its root.
constexpr char kShellQml[] = R"(
import QtQuick
import Tavrin

TavrinApp {
    home: Component {
        TavrinShell {
            body: TavrinEmptyState {
                icon: "photo_library"
                title: "Nothing here yet"
                message: "Add images to start."
            }
        }
    }
}
)";

// The first size equals Shell's default window and the second the window of the long-name test.
// The name is a parameter so that a test can make it too long for the header while the rest stays
// the same.
AppSpec pelmoraSpec(std::string name = "Pelmora") {
    return {"pelmora",   std::move(name), "0.1.0", "Tavrin", std::string(kTavrinSiteUrl),
            {1100, 760}, {680, 480}};
}

// One window with the shell, under a provider scope with an in-memory store.
class Shell {
  public:
    // The order matters: the store is filled before the scope is built, the scope is attached
    // before the QML is created, and the root gets its place in the window before the first grab.
    // The locale is pinned to "en" because several tests compare English texts.
    explicit Shell(AppSpec appSpec, std::string themeMode = "light", int width = 1100,
                   int height = 760, const char* qml = kShellQml)
        : settings(std::make_shared<FakeSettingsService>()) {
        settings->strings["themeMode"] = themeMode;
        settings->strings["locale"] = "en";
        // The overrides keep a run independent of the machine: settings live in memory, and the
        // system colour scheme is a fixed object, so the "system" theme mode does not follow the
        // desktop.
        std::vector<Override> overrides{
            appSpecProvider.overrideWithValue(std::make_shared<const AppSpec>(std::move(appSpec))),
            settingsServiceProvider.overrideWithValue(settings),
            systemColorSchemeProvider.overrideWith(
                [](ProviderScope&) { return std::make_shared<SystemColorScheme>(false); }),
        };
        scope = std::make_unique<ProviderScope>(std::move(overrides));
        engine.addImportPath("qrc:/");
        // Bindings are first evaluated inside component.create(), so the scope has to be attached
        // to the engine by then.
        scope->attachTo(engine);
        window.resize(width, height);
        QQmlComponent component(&engine);
        component.setData(qml, QUrl("qrc:/test/Shell.qml"));
        // The caller owns what create() returns, and root takes it. It ends up null both when the
        // QML does not compile and when its root is not an item.
        root.reset(qobject_cast<QQuickItem*>(component.create()));
        // ASSERT macros cannot be used in a constructor, so the failure is only recorded here.
        // That is why the tests assert shell.root before they use it.
        if (!root) ADD_FAILURE() << component.errorString().toStdString();
        // This sets the visual parent only; ownership stays with root, and the window does not
        // delete the item.
        if (root) root->setParentItem(window.contentItem());
        window.show();
        // Asked from the same engine that runs the scene, so the C++ checks see the instance that
        // QML knows as Tavrin. The result is null if the type is not registered, hence the
        // assertions on shell.frame.
        frame = engine.singletonInstance<TavrinFrame*>(qmlTypeId("Tavrin", 1, 0, "Tavrin"));
    }

    // The items go first, while the window, the engine and the scope they are bound to still
    // exist.
    ~Shell() {
        root.reset();
        window.close();
    }

    // Pending events are delivered before the grab, so queued updates reach the picture. Callers
    // use scene coordinates directly as pixel positions, which holds at a device pixel ratio of 1.
    QImage render() {
        QCoreApplication::processEvents();
        return window.grabWindow();
    }

    // Searches the QObject tree by objectName at any depth. Popups such as a menu or dialog are
    // not items, so tests look those up as QObject instead.
    QQuickItem* find(const char* name) const {
        return root ? root->findChild<QQuickItem*>(name) : nullptr;
    }

    // A missing item gives an empty rectangle, on which expectInside fails by its width and hasInk
    // returns false, so the test reports it without dereferencing null.
    QRectF rectOf(const char* name) const {
        QQuickItem* item = find(name);
        if (!item) return {};
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    }

    // mkpath also succeeds when the folder exists, so it can run on each call. A picture of the
    // same name is overwritten.
    void save(const QImage& image, const QString& name) const {
        QDir().mkpath("screenshots");
        image.save("screenshots/" + name + ".png");
    }

    // Members are destroyed in reverse order, so the declaration order is a rule: window, then
    // engine, then the scope attached to that engine, and the settings last.
    std::shared_ptr<FakeSettingsService> settings;
    std::unique_ptr<ProviderScope> scope;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
    TavrinFrame* frame = nullptr;
};

// True when some pixel in the rectangle differs clearly from the colour at its top-left corner.
bool hasInk(const QImage& image, const QRectF& area) {
    // toAlignedRect rounds outwards to whole pixels, and the intersection keeps pixelColor within
    // the image. An item wholly outside the picture leaves nothing and counts as having no ink.
    const QRect r = area.toAlignedRect().intersected(image.rect());
    if (r.isEmpty()) return false;
    const QColor base = image.pixelColor(r.topLeft());
    // QRect's bottom() and right() name the last pixel inside the rectangle, so the loops include
    // them.
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The three channel differences are added, giving 0 to 765. A pixel that is 32 off in
            // each channel gives 96 and does not count; 33 in each gives 99 and does.
            if (std::abs(c.red() - base.red()) + std::abs(c.green() - base.green()) +
                    std::abs(c.blue() - base.blue()) >
                96) {
                return true;
            }
        }
    }
    return false;
}

// The width check is what catches a missing item: its empty rectangle at 0, 0 would pass the four
// edge checks. QRectF's right() is left plus width, so an item that touches the window's edge
// still passes.
void expectInside(const QRectF& rect, const QQuickWindow& window, const char* what) {
    EXPECT_GT(rect.width(), 0) << what;
    EXPECT_GE(rect.left(), 0) << what;
    EXPECT_LE(rect.right(), window.width()) << what;
    EXPECT_GE(rect.top(), 0) << what;
    EXPECT_LE(rect.bottom(), window.height()) << what;
}

TEST(TavrinShellRenderTest, LightAndDarkShowTheWholeChrome) {
    for (const char* mode : {"light", "dark"}) {
        Shell shell(pelmoraSpec(), mode);
        ASSERT_TRUE(shell.root && shell.frame);
        const QImage image = shell.render();
        shell.save(image, QString("shell-") + mode);
        const TavrinTheme& theme =
            std::string(mode) == "dark" ? TavrinTheme::dark() : TavrinTheme::light();
        // The header and the page take the theme's colours.
        EXPECT_EQ(image.pixelColor(4, 4).rgb(), QColor::fromRgba(theme.appBarBackground).rgb());
        // rgb() sets alpha to 255 on both sides, so only the colour channels are compared.
        EXPECT_EQ(image.pixelColor(4, 300).rgb(), QColor::fromRgba(theme.pageBackground).rgb());
        // Both checks are needed: an item can have a proper place in the window and still draw
        // nothing visible, such as text in the background's colour.
        for (const char* name : {"appName", "versionLabel", "themeButton", "languageButton",
                                 "overflowButton", "footerText"}) {
            expectInside(shell.rectOf(name), shell.window, name);
            EXPECT_TRUE(hasInk(image, shell.rectOf(name))) << mode << " " << name;
        }
        EXPECT_EQ(shell.find("versionLabel")->property("text").toString(), "v0.1.0");
        // Shell never sets a title itself, so this one must have come from the spec by way of the
        // loaded scene.
        EXPECT_EQ(shell.window.title(), "Pelmora");
    }
}

// Forty wide letters cannot fit a 680 pixel header, so something has to give. The name must be the
// part that is cut, and the edges must still run in the order name, version, theme button.
TEST(TavrinShellRenderTest, ALongNameGivesWayToTheVersion) {
    Shell shell(pelmoraSpec("Pelmora " + std::string(40, 'W') + " Image Compressor"), "light", 680,
                480);
    ASSERT_TRUE(shell.root);
    const QImage image = shell.render();
    shell.save(image, "shell-long-name");
    EXPECT_TRUE(shell.find("appName")->property("truncated").toBool());
    const QRectF version = shell.rectOf("versionLabel");
    expectInside(version, shell.window, "versionLabel");
    EXPECT_TRUE(hasInk(image, version));
    EXPECT_LE(shell.rectOf("appName").right(), version.left());
    EXPECT_LE(version.right(), shell.rectOf("themeButton").left());
}

// One Shell serves all languages, so this also covers switching while the window is open: texts
// must change without the scene being created again.
TEST(TavrinShellRenderTest, EveryLanguageRendersItsTexts) {
    Shell shell(pelmoraSpec(), "dark");
    ASSERT_TRUE(shell.root && shell.frame);
    auto locale = shell.scope->get(tavrinLocaleProvider);
    for (TavrinLocale language : kTavrinLocales) {
        locale->set(language);
        const QImage image = shell.render();
        const std::string code(localeCode(language));
        shell.save(image, QString::fromStdString("shell-" + code));
        const TavrinShellStrings& strings = tavrinShellStringsFor(language);
        QQuickItem* footer = shell.find("footerText");
        // The expected text comes from the same footerText function and string table, so this
        // checks that the footer shows the right entry, not how it is worded.
        EXPECT_EQ(footer->property("text").toString().toStdString(),
                  footerText(pelmoraSpec(), strings))
            << code;
        EXPECT_FALSE(footer->property("truncated").toBool()) << code;
        expectInside(shell.rectOf("footerText"), shell.window, "footerText");
        EXPECT_TRUE(hasInk(image, shell.rectOf("footerText"))) << code;
        EXPECT_EQ(shell.find("languageButton")->property("toolTip").toString().toStdString(),
                  strings.interfaceLanguage);
        // The stored mode is "dark", and the next step of the cycle after dark is system, so the
        // tooltip must offer that.
        EXPECT_EQ(shell.find("themeButton")->property("toolTip").toString().toStdString(),
                  strings.switchToSystem);
        EXPECT_EQ(shell.frame->footerUrl().toStdString(), footerUrl(pelmoraSpec(), language));
    }
    // Each set() must also be saved. The store began with "en" and now has to hold the last entry
    // of kTavrinLocales.
    EXPECT_EQ(shell.settings->getString("locale"), "ko");
}

// The button shows where the next press leads, while the store holds the mode in force. From
// "system" it shows light_mode; the first press saves "light" and the icon turns to dark_mode.
TEST(TavrinShellRenderTest, ThemeButtonCyclesAndTheMenuMarksTheLanguage) {
    Shell shell(pelmoraSpec(), "system");
    ASSERT_TRUE(shell.root && shell.frame);
    QQuickItem* button = shell.find("themeButton");
    const struct {
        const char* icon;
        const char* tooltip;
        const char* saved;
    } steps[] = {
        {"dark_mode", "Switch to dark", "light"},
        {"brightness_auto", "Switch to system", "dark"},
        {"light_mode", "Switch to light", "system"},
    };
    EXPECT_EQ(button->property("iconName").toString(), "light_mode");
    for (const auto& step : steps) {
        // This emits the signal directly, without a mouse event, so it tests the handler and not
        // whether the button can be hit.
        QMetaObject::invokeMethod(button, "clicked");
        shell.render();
        EXPECT_EQ(button->property("iconName").toString(), step.icon);
        EXPECT_EQ(button->property("toolTip").toString(), step.tooltip);
        EXPECT_EQ(shell.settings->getString("themeMode"), step.saved);
    }

    shell.scope->get(tavrinLocaleProvider)->set(TavrinLocale::ja);
    // A menu is a popup and not an item, so find() could not return it.
    QObject* menu = shell.root->findChild<QObject*>("languageMenu");
    ASSERT_TRUE(menu);
    QMetaObject::invokeMethod(menu, "open");
    const QImage image = shell.render();
    shell.save(image, "shell-language-menu-ja");
    int checked = 0;
    const int items = menu->property("count").toInt();
    for (int i = 0; i < items; ++i) {
        QQuickItem* item = nullptr;
        // itemAt is reached through the meta-object, so the argument types must match its
        // signature. If the call fails, item stays null and the assertion stops the test.
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, i));
        ASSERT_TRUE(item);
        // The text is compared only for checked entries; together with the count of one below,
        // this means that Japanese is marked and nothing else is.
        if (item->property("checked").toBool()) {
            ++checked;
            EXPECT_EQ(item->property("text").toString(), "日本語");
        }
    }
    EXPECT_EQ(items, 16);
    EXPECT_EQ(checked, 1);
}

TEST(TavrinShellRenderTest, AboutDialogShowsTheLegalLineAndLicences) {
    Shell shell(pelmoraSpec(), "light");
    ASSERT_TRUE(shell.root && shell.frame);
    QObject* dialog = shell.root->findChild<QObject*>("aboutDialog");
    ASSERT_TRUE(dialog);
    QMetaObject::invokeMethod(dialog, "open");
    const QImage image = shell.render();
    shell.save(image, "about-en");
    // A missing element yields "(missing)", so the comparison fails with a readable value and the
    // remaining checks still run.
    const auto text = [&](const char* name) {
        QQuickItem* item = dialog->findChild<QQuickItem*>(name);
        return item ? item->property("text").toString() : QString("(missing)");
    };
    EXPECT_EQ(text("aboutName"), "Pelmora");
    // The dialog shows the bare version, while the header puts a "v" before it.
    EXPECT_EQ(text("aboutVersion"), "0.1.0");
    EXPECT_EQ(text("aboutLegalese"),
              QString("© %1 Tavrin — utilities for your PC").arg(QDate::currentDate().year()));
    EXPECT_EQ(text("aboutLink"), QString::fromStdString(std::string(kTavrinSiteUrl)));
    EXPECT_EQ(text("aboutFreeNotice"), "This utility is free to use and share.");
    EXPECT_EQ(text("viewLicensesButton"), "View licenses");
    EXPECT_EQ(text("closeButton"), "Close");
    // The text comparisons would also pass for a dialog that was never drawn, so one of its lines
    // is looked for in the picture itself.
    QQuickItem* notice = dialog->findChild<QQuickItem*>("aboutFreeNotice");
    ASSERT_TRUE(notice);
    EXPECT_TRUE(
        hasInk(image, notice->mapRectToScene(QRectF(0, 0, notice->width(), notice->height()))));

    // Each entry is a map with "name" and "text". A missing "text" converts to an empty string, so
    // the length check catches it as well as a text that is cut short.
    const QVariantList licences = shell.frame->licences();
    ASSERT_EQ(licences.size(), 6);
    for (const QVariant& licence : licences) {
        EXPECT_GT(licence.toMap()["text"].toString().size(), 500)
            << licence.toMap()["name"].toString().toStdString();
    }
}

// A scene without the shell. The section title is deliberately too long for its 300 pixel row, and
// its sharp s must become SS. Tavrin.colors makes the page follow the theme under test.
constexpr char kElementsQml[] = R"(
import QtQuick
import Tavrin

Rectangle {
    width: 400
    height: 400
    color: Tavrin.colors.pageBackground

    Column {
        x: 20
        y: 20
        width: 300
        spacing: 12

        TavrinSectionHeader {
            objectName: "header"
            width: parent.width
            title: "Bildliste mit einem sehr langen Titel, größer als die Zeile"
            trailing: TavrinButton { objectName: "trailing"; kind: "outlined"; text: "Add" }
        }
        Row {
            spacing: 12
            TavrinLogo { objectName: "logo"; size: 26 }
            TavrinSegmentedButton { labels: ["Quality", "Size"]; currentIndex: 1 }
        }
        TavrinTextField { width: parent.width; text: "80" }
        TavrinCard {
            width: parent.width
            height: 120
            TavrinEmptyState {
                anchors.fill: parent
                icon: "image"
                title: "No images"
                message: "Add files to compress them."
            }
        }
        Row {
            spacing: 8
            TavrinButton { kind: "filled"; text: "Compress"; iconName: "play_arrow" }
            TavrinButton { kind: "tonal"; text: "Folder" }
            TavrinButton { kind: "text"; text: "Clear" }
        }
    }
}
)";

TEST(TavrinShellRenderTest, SharedElementsKeepTheirRulesInBothThemes) {
    for (const char* mode : {"light", "dark"}) {
        Shell shell(pelmoraSpec(), mode, 400, 400, kElementsQml);
        ASSERT_TRUE(shell.root && shell.frame);
        const QImage image = shell.render();
        shell.save(image, QString("elements-") + mode);
        // The long title is cut and the trailing element keeps its place inside the row.
        QQuickItem* title = shell.find("sectionTitle");
        ASSERT_TRUE(title);
        EXPECT_TRUE(title->property("truncated").toBool());
        // The text property keeps the full string even when the drawn line is elided, so it can be
        // compared whole.
        EXPECT_EQ(title->property("text").toString(),
                  "BILDLISTE MIT EINEM SEHR LANGEN TITEL, GRÖSSER ALS DIE ZEILE");
        const QRectF trailing = shell.rectOf("trailing");
        const QRectF header = shell.rectOf("header");
        EXPECT_GT(trailing.width(), 0);
        // Half a pixel of slack allows for fractional positions in the layout.
        EXPECT_LE(trailing.right(), header.right() + 0.5);
        EXPECT_LE(shell.rectOf("sectionTitle").right(), trailing.left());
        EXPECT_TRUE(hasInk(image, trailing));
        // The logo's corners take the theme's primary (top left) and tertiary (bottom right).
        const TavrinColorScheme& scheme = std::string(mode) == "dark"
                                              ? TavrinTheme::dark().colorScheme
                                              : TavrinTheme::light().colorScheme;
        const QRectF logo = shell.rectOf("logo");
        const auto distance = [](QColor a, QColor b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                   std::abs(a.blue() - b.blue());
        };
        const QColor primary = QColor::fromRgba(scheme.primary);
        const QColor tertiary = QColor::fromRgba(scheme.tertiary);
        const QColor topLeft = image.pixelColor(QPointF(logo.left() + 4, logo.top() + 4).toPoint());
        const QColor bottomRight =
            image.pixelColor(QPointF(logo.right() - 4, logo.bottom() - 4).toPoint());
        // Only the nearer of the two colours is asked for, not an exact match, so a blend between
        // them at the sampled pixel does not fail the test.
        EXPECT_LT(distance(topLeft, primary), distance(topLeft, tertiary)) << mode;
        EXPECT_LT(distance(bottomRight, tertiary), distance(bottomRight, primary)) << mode;
    }
}

}  // namespace
}  // namespace tavrin
