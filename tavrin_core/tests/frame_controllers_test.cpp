/*
 * Tests how the language and theme controllers choose their first value, switch, and save. Most
 * cases use the in-memory store, whose write log shows whether something was saved and how often.
 * Restarts are imitated by making a second controller over the same store; the last test instead
 * opens a new JSON store on the same folder, so the values must come from disk.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/tavrin_locale_controller.h"
#include "fake_settings_service.h"
#include "services/json_settings_service.h"
#include "temp_folder.h"
#include "ui/theme_mode_controller.h"

namespace tavrin {
namespace {

using Text = std::optional<std::string>;

// Scripted answers for the places a language can come from, with a counter that shows how often
// the installer's value was read.
struct Sources {
    Text environment, installerUser, installerMachine, system;
    int installerReads = 0;

    // The returned functions capture this, so the object must stay in place while a controller may
    // call them. In return, a test can change a field later and the functions report the new
    // value.
    TavrinLocaleSources make() {
        return {[this] { return environment; },
                [this](const std::string& id) -> Text {
                    // Checks that the controller passes on the id it was constructed with.
                    EXPECT_EQ(id, "pelmora");
                    ++installerReads;
                    // The installer's reading takes the user's value before the machine's.
                    return installerUser ? installerUser : installerMachine;
                },
                [this] { return system; }};
    }
};

// A saved value, even an unsupported one, stops both the installer read and the write. Without
// one, the installer is read once and the decision is saved, even where the environment decides.
TEST(TavrinLocaleControllerTest, FirstStartDecidesAndSavesOnlyWhenNothingIsSaved) {
    const struct {
        const char* name;
        Text saved;
        Sources sources;
        TavrinLocale expected;
        Text savedAfter;
        int installerReads;
    } cases[] = {
        {"environment overrides saved, saves nothing",
         "de",
         {"fr-CA", {}, {}, "en-US"},
         TavrinLocale::fr,
         "de",
         0},
        {"environment on a first start is saved",
         {},
         {"ru", {}, {}, "en-US"},
         TavrinLocale::ru,
         "ru",
         1},
        {"installer's user value", {}, {{}, "russian", "de", "en-US"}, TavrinLocale::ru, "ru", 1},
        {"installer's machine value", {}, {{}, {}, "de", "en-US"}, TavrinLocale::de, "de", 1},
        {"unsupported saved: registry unread, system decides",
         "xx",
         {{}, "ru", {}, "pt-BR"},
         TavrinLocale::pt,
         "xx",
         0},
        {"nothing anywhere", {}, {{}, {}, {}, "hu-HU"}, TavrinLocale::en, "en", 1},
    };
    // Taken by value because make() and the read counter need a modifiable Sources; the functions
    // then count in this copy, which is the one checked below.
    for (auto c : cases) {
        auto settings = std::make_shared<FakeSettingsService>();
        if (c.saved) settings->strings["locale"] = *c.saved;
        TavrinLocaleController controller(settings, "pelmora", c.sources.make());
        EXPECT_EQ(controller.state(), c.expected) << c.name;
        EXPECT_EQ(settings->getString("locale"), c.savedAfter) << c.name;
        // A first start writes once; a start with a saved value writes nothing, even when the
        // environment overrides it.
        EXPECT_EQ(settings->writes.size(), c.saved ? 0u : 1u) << c.name;
        EXPECT_EQ(c.sources.installerReads, c.installerReads) << c.name;
    }
}

TEST(TavrinLocaleControllerTest, SetSwitchesAtOnceAndPersistsAcrossRestarts) {
    auto settings = std::make_shared<FakeSettingsService>();
    Sources sources{{}, {}, {}, "en-GB"};
    {
        TavrinLocaleController controller(settings, "pelmora", sources.make());
        int changes = 0;
        QObject::connect(&controller, &TavrinLocaleController::changed, [&] { ++changes; });
        // The state is checked after the save has finished; the second set below does not wait.
        controller.set(TavrinLocale::ja).waitForFinished();
        EXPECT_EQ(controller.state(), TavrinLocale::ja);
        controller.set(TavrinLocale::ja);  // choosing the current language saves it again
        EXPECT_EQ(changes, 2);
    }
    // One write from the first start, which saves the language chosen from "en-GB", and one for
    // each of the two calls to set.
    EXPECT_EQ(settings->writes.size(), 3u);
    TavrinLocaleController restarted(settings, "pelmora", sources.make());
    // The system still says "en-GB", so Japanese can come only from the saved value.
    EXPECT_EQ(restarted.state(), TavrinLocale::ja);
}

// The match is exact: "Dark" with a capital and the unknown "sepia" both give system. The empty
// write log shows that such a value is not replaced in the store.
TEST(ThemeModeControllerTest, ReadsExactlyAndWritesNothingAtStart) {
    const struct {
        Text saved;
        ThemeMode expected;
    } cases[] = {
        {{}, ThemeMode::system},     {"light", ThemeMode::light},  {"dark", ThemeMode::dark},
        {"Dark", ThemeMode::system}, {"sepia", ThemeMode::system},
    };
    for (const auto& c : cases) {
        auto settings = std::make_shared<FakeSettingsService>();
        if (c.saved) settings->strings["themeMode"] = *c.saved;
        ThemeModeController controller(settings);
        EXPECT_EQ(controller.state(), c.expected) << c.saved.value_or("(none)");
        EXPECT_TRUE(settings->writes.empty());
    }
}

// Starts from system, as the store is empty, so three toggles pass through light and dark and
// return to system.
TEST(ThemeModeControllerTest, ThreeTogglesCycleAndPersist) {
    auto settings = std::make_shared<FakeSettingsService>();
    ThemeModeController controller(settings);
    std::vector<ThemeMode> seen;
    // Reads the state inside the slot, which proves that it is updated before the signal is sent.
    QObject::connect(&controller, &ThemeModeController::changed,
                     [&] { seen.push_back(controller.state()); });
    controller.toggle();
    // A temporary controller reads the same store between toggles; it writes nothing, so the count
    // of three below still holds.
    EXPECT_EQ(ThemeModeController(settings).state(), ThemeMode::light);  // a restart keeps it
    controller.toggle();
    controller.toggle();
    EXPECT_EQ(seen, (std::vector<ThemeMode>{ThemeMode::light, ThemeMode::dark, ThemeMode::system}));
    EXPECT_EQ(settings->getString("themeMode"), "system");
    // Returning to system is saved as a value of its own, not by removing the key.
    EXPECT_EQ(settings->writes.size(), 3u);
}

// Through the real store: the choices are in "settings.json" for the next run.
TEST(FrameChoicesTest, LanguageAndThemePersistAcrossRestarts) {
    testing::TempFolder folder;
    Sources sources{{}, {}, {}, "sv-SE"};
    {
        auto store = std::make_shared<JsonSettingsService>(folder.path().string());
        TavrinLocaleController locale(store, "pelmora", sources.make());
        ThemeModeController theme(store);
        EXPECT_EQ(locale.state(), TavrinLocale::sv);
        EXPECT_EQ(theme.state(), ThemeMode::system);
        locale.set(TavrinLocale::tr);
        // Two toggles from system lead through light to dark, the value expected on disk.
        theme.toggle();
        theme.toggle();
        // The futures above are dropped, so this wait makes sure that the writes are done before
        // the file is opened again.
        ASSERT_TRUE(store->waitForWrites(std::chrono::seconds(5)));
    }
    // A new store on the same folder has no memory of the first one, so the following reads depend
    // on the file.
    auto store = std::make_shared<JsonSettingsService>(folder.path().string());
    EXPECT_EQ(store->getString("locale"), "tr");
    EXPECT_EQ(store->getString("themeMode"), "dark");
    sources.system = "de-DE";  // the saved choice outranks the system's
    EXPECT_EQ(TavrinLocaleController(store, "pelmora", sources.make()).state(), TavrinLocale::tr);
    EXPECT_EQ(ThemeModeController(store).state(), ThemeMode::dark);
}

}  // namespace
}  // namespace tavrin
