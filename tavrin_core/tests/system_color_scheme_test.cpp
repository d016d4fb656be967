/*
 * Checks how the desktop's colour preference is read and how it reaches the frame. The tests call
 * onSettingChanged directly, in place of a message from the desktop. A real change of the
 * preference emits changed, and the frame turns that into new colours and themeChanged as long as
 * its own mode follows the system.
 */
#include "platform/system_color_scheme.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDBusVariant>
#include <memory>

#include "app/tavrin_frame.h"
#include "fake_settings_service.h"

namespace tavrin {
namespace {

TEST(SystemColorSchemeTest, ReadsThePortalsValues) {
    // Only the number 1 means dark. The values 0 and 2, a text and an invalid QVariant all count
    // as not dark, and wrapping in QDBusVariant makes no difference.
    const struct {
        QVariant value;
        bool dark;
    } cases[] = {
        {QVariant::fromValue(0u), false},
        {QVariant::fromValue(1u), true},
        {QVariant::fromValue(2u), false},
        // The portal's Read answers with the value wrapped twice.
        {QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(1u)))), true},
        {QVariant::fromValue(QDBusVariant(2u)), false},
        {QVariant("dark"), false},
        {QVariant(), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SystemColorScheme::colorSchemeIsDark(c.value), c.dark)
            << c.value.toString().toStdString();
    }
}

TEST(SystemColorSchemeTest, ChangesArriveWhileRunning) {
    SystemColorScheme scheme(false);
    int changes = 0;
    QObject::connect(&scheme, &SystemColorScheme::changed, [&] { ++changes; });
    EXPECT_FALSE(scheme.prefersDark());
    scheme.onSettingChanged("org.freedesktop.appearance", "color-scheme", 1u);
    EXPECT_TRUE(scheme.prefersDark());
    // None of these three calls may count. The first has another key and the second another group,
    // and either 0 would switch dark off if only one of the two names were compared. The third
    // repeats the current value.
    scheme.onSettingChanged("org.freedesktop.appearance", "accent-color", 0u);
    scheme.onSettingChanged("org.gnome.desktop.interface", "color-scheme", 0u);
    scheme.onSettingChanged("org.freedesktop.appearance", "color-scheme", 1u);
    EXPECT_TRUE(scheme.prefersDark());
    EXPECT_EQ(changes, 1);
    scheme.onSettingChanged("org.freedesktop.appearance", "color-scheme", 0u);
    EXPECT_FALSE(scheme.prefersDark());
    EXPECT_EQ(changes, 2);
}

// The mode "system" follows the desktop live; light and dark override it.
TEST(SystemColorSchemeTest, TheFrameFollowsItOnlyInSystemMode) {
    auto settings = std::make_shared<FakeSettingsService>();
    settings->strings["locale"] = "en";
    auto theme = std::make_shared<ThemeModeController>(settings);
    auto scheme = std::make_shared<SystemColorScheme>(false);
    TavrinFrame frame(std::make_shared<const AppSpec>(),
                      std::make_shared<TavrinLocaleController>(settings, "pelmora"), theme, scheme);
    int themeChanges = 0;
    QObject::connect(&frame, &TavrinFrame::themeChanged, [&] { ++themeChanges; });
    // Taken before any change, while the scheme is still light, to have a colour to compare the
    // dark one with.
    const QColor lightSurface = frame.colors()["surface"].value<QColor>();

    scheme->onSettingChanged("org.freedesktop.appearance", "color-scheme", 1u);
    EXPECT_TRUE(frame.dark());
    EXPECT_NE(frame.colors()["surface"].value<QColor>(), lightSurface);
    EXPECT_EQ(themeChanges, 1);

    // Leaving dark by choosing the light mode is the second themeChanged.
    theme->set(ThemeMode::light);
    EXPECT_FALSE(frame.dark());
    // The value 2 switches the preference off and 1 switches it on again, so the scheme itself
    // changes twice while the frame must stay silent.
    scheme->onSettingChanged("org.freedesktop.appearance", "color-scheme", 2u);
    scheme->onSettingChanged("org.freedesktop.appearance", "color-scheme", 1u);
    EXPECT_FALSE(frame.dark());
    EXPECT_EQ(themeChanges, 2);  // only the mode's own change
}

}  // namespace
}  // namespace tavrin
