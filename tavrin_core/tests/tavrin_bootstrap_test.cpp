/*
 * Checks the start of an application from its parts up to the whole run: where settings are
 * stored, how private folders are made, how providers build and end their objects, and what the
 * bootstrap does with a host. The bootstrap tests use a fake host whose window plugin records its
 * calls in a list, so the order of steps can be compared. Showing and focusing the window wait for
 * the event loop, so those tests process events before they look for them. A failing window step
 * still lets the UI start, but a settings folder that cannot be made ends the run.
 */
#include "app/tavrin_bootstrap.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QQmlComponent>

#include "app/app_providers.h"
#include "engine_plugins.h"
#include "fake_app_host.h"
#include "platform/app_data_folder.h"
#include "temp_folder.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using testing::FakeAppHost;
using testing::RecordingWindowManagement;
using testing::ScopedEnvironment;
using testing::TempFolder;

// The two sizes return in the expected window calls: 1100x760 as the starting size and 680x480 as
// the minimum.
AppSpec sampleSpec() {
    return {"pelmora",   "Pelmora", "0.1.0", "Tavrin", "https://example.org",
            {1100, 760}, {680, 480}};
}

QQmlComponent* sampleHome(const BuildContext& context) {
    // The engine is also the parent, so it deletes the component and the caller need not.
    auto* home = new QQmlComponent(&context.engine, &context.engine);
    // The object name is what findHome searches for to tell that the UI has started.
    home->setData("import QtQuick\nItem { objectName: \"home\" }", QUrl());
    return home;
}

QQuickItem* findHome(QQuickItem* root) {
    return root == nullptr ? nullptr : root->findChild<QQuickItem*>(QStringLiteral("home"));
}

void processEvents() {
    QCoreApplication::processEvents();
}

// An empty variable counts as unset, so the next source is tried. The data folder gets only the
// tool's name appended, while the other places get Tavrin/pelmora; the home folder also puts
// .config in between.
TEST(SettingsDirectory, FollowsTheDataDirThenTheUsersFoldersThenTemp) {
    const fs::path temp = fs::temp_directory_path();
    struct Case {
        const char* name;
        std::optional<std::string> dataDir, xdg, home;
        std::string expected;
    };
    const Case cases[] = {
        {"data dir", "/data", "/xdg", "/home/u", "/data/pelmora"},
        {"empty data dir", "", "/xdg", "/home/u", "/xdg/Tavrin/pelmora"},
        {"xdg", std::nullopt, "/xdg", "/home/u", "/xdg/Tavrin/pelmora"},
        {"empty xdg", std::nullopt, "", "/home/u", "/home/u/.config/Tavrin/pelmora"},
        {"home", std::nullopt, std::nullopt, "/home/u", "/home/u/.config/Tavrin/pelmora"},
        {"neither", std::nullopt, std::nullopt, std::nullopt, (temp / "Tavrin/pelmora").string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnvironment dataDir("TAVRIN_DATA_DIR", c.dataDir);
        ScopedEnvironment xdg("XDG_CONFIG_HOME", c.xdg);
        ScopedEnvironment home("HOME", c.home);
        EXPECT_EQ(TavrinBootstrap::settingsDirectory("pelmora"), c.expected);
    }
}

TEST(PrivateFolder, IsCreatedForTheOwnerAloneAndRefusesLinks) {
    TempFolder temp;
    platform::ensurePrivateFolder(temp.path(), {"Tavrin", "pelmora"});
    struct stat info {};
    ASSERT_EQ(::stat((temp.path() / "Tavrin/pelmora").c_str(), &info), 0);
    // The mask drops the file type bits, so the comparison sees the permissions alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // An existing folder of ours with open rights is tightened.
    fs::permissions(temp.path() / "Tavrin", fs::perms(0755));
    platform::ensurePrivateFolder(temp.path(), {"Tavrin", "pelmora"});
    ASSERT_EQ(::stat((temp.path() / "Tavrin").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A link planted in the folder's place is not followed.
    TempFolder elsewhere;
    fs::create_directory_symlink(elsewhere.path(), temp.path() / "Linked");
    EXPECT_THROW(platform::ensurePrivateFolder(temp.path(), {"Linked", "pelmora"}),
                 fs::filesystem_error);
    // The refusal has to come before anything is made behind the link, so the link's target must
    // still be empty.
    EXPECT_FALSE(fs::exists(elsewhere.path() / "pelmora"));

    // Giving a folder to another user needs root, so a folder with a foreign owner can be tested
    // only then; other users skip this part.
    if (::geteuid() == 0) {
        fs::create_directory(temp.path() / "Theirs");
        ASSERT_EQ(::chown((temp.path() / "Theirs").c_str(), 65534, 65534), 0);
        EXPECT_THROW(platform::ensurePrivateFolder(temp.path(), {"Theirs"}), fs::filesystem_error);
    }
}

TEST(Providers, UnboundFrameProvidersFailWithTheirTexts) {
    ProviderScope scope({});
    // The text of the error is compared as well as its type, hence the catch block. FAIL covers
    // the case that nothing is thrown.
    try {
        scope.read(appSpecProvider);
        FAIL() << "no error";
    } catch (const UnimplementedError& error) {
        EXPECT_STREQ(error.what(), "appSpecProvider must be overridden by TavrinBootstrap.run");
    }
    try {
        scope.read(settingsServiceProvider);
        FAIL() << "no error";
    } catch (const UnimplementedError& error) {
        EXPECT_STREQ(error.what(),
                     "settingsServiceProvider must be overridden by TavrinBootstrap.run");
    }
}

TEST(Providers, MakeInstancesLazilyOnceAndEndThemInReverse) {
    std::vector<std::string> log;
    struct Logged {
        Logged(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {
            log.push_back("make " + this->name);
        }
        ~Logged() { log.push_back("end " + name); }
        // Held by reference, so the list must outlive the scope: the last entries are added while
        // the scope is being destroyed.
        std::vector<std::string>& log;
        std::string name;
    };
    const Provider<Logged> first{
        "first", [&](ProviderScope&) { return std::make_shared<Logged>(log, "1"); }};
    const Provider<Logged> second{"second", [&](ProviderScope& scope) {
                                      // Reading first from inside the body of second makes it a
                                      // dependency. It is finished before second exists, which
                                      // gives "make 1" before "make 2" although the test asks only
                                      // for second.
                                      scope.read(first);
                                      return std::make_shared<Logged>(log, "2");
                                  }};
    {
        ProviderScope scope({});
        // Creating the scope builds nothing; objects are made on the first read.
        EXPECT_TRUE(log.empty());
        Logged& a = scope.read(second);
        Logged& b = scope.read(second);
        EXPECT_EQ(&a, &b);
        EXPECT_EQ(log, (std::vector<std::string>{"make 1", "make 2"}));
    }
    // The end runs backwards, so an object that depends on another ends while the other is still
    // alive.
    EXPECT_EQ(log, (std::vector<std::string>{"make 1", "make 2", "end 2", "end 1"}));
}

TEST(Providers, OverridesReplaceBodiesAndMayNotRepeat) {
    const Provider<int> number{"number", [](ProviderScope&) { return std::make_shared<int>(1); }};
    ProviderScope scope({number.overrideWithValue(std::make_shared<int>(5))});
    EXPECT_EQ(scope.read(number), 5);
    // One provider may appear only once in a list of overrides, even when one entry is a value and
    // the other a function.
    EXPECT_THROW(ProviderScope({number.overrideWithValue(std::make_shared<int>(1)),
                                number.overrideWith(
                                    [](ProviderScope&) { return std::make_shared<int>(2); })}),
                 std::invalid_argument);
    const Provider<int> loop{"loop", unimplemented<int>("unbound")};
    // The override reads the provider it is meant to supply. The scope must notice this and throw
    // a logic_error instead of recursing until the stack runs out.
    ProviderScope circular(
        {loop.overrideWith([&](ProviderScope& s) { return std::make_shared<int>(s.read(loop)); })});
    EXPECT_THROW(circular.read(loop), std::logic_error);
}

class BootstrapTest : public ::testing::Test {
  protected:
    TempFolder data;
    // Uses data, so it must be declared after it: members are initialised in the order of
    // declaration. The settings of a test then land in the pelmora folder inside data.
    ScopedEnvironment dataDir{"TAVRIN_DATA_DIR", data.path().string()};
    FakeAppHost host;
    std::vector<std::string> calls;

    // Tests that skip this call run with a host that has neither plugin. A name in failAt makes
    // the window call of that name fail.
    void registerWindowManagement(std::string failAt = {}) {
        host.plugins[kWindowManagementPluginName] =
            std::make_unique<RecordingWindowManagement>(calls, std::move(failAt));
        host.plugins[kScreenInformationPluginName] =
            std::make_unique<testing::FixedScreenInformation>();
    }
};

TEST_F(BootstrapTest, AppliesTheWindowOptionsInOrderThenShowsAndFocuses) {
    registerWindowManagement();
    TavrinBootstrap::run(host, sampleSpec(), sampleHome);
    // The three state queries find nothing to undo here, so no call stands between them. The size
    // is read back after it is set, since the centred position depends on it.
    const std::vector<std::string> applied{
        "ensureInitialized",
        "waitUntilReadyToShow",
        "setTitleBarStyle normal buttons",
        "isFullScreen",
        "isMaximized",
        "isMinimized",
        "setSize 1100x760",
        "getSize",
        // Centred in the visible area below the panel: (1920 - 1100) / 2, 40 + (1040 - 760) / 2.
        "setPosition 410,180",
        "setMinimumSize 680x480",
        "setBackgroundColor 0",
        "setSkipTaskbar 0",
        "setTitle Pelmora",
    };
    // Compared before events are processed, to prove that run itself neither shows nor focuses the
    // window.
    EXPECT_EQ(calls, applied);
    // Show and focus come later, from the event loop, after the UI has started.
    ASSERT_NE(findHome(host.content), nullptr);
    processEvents();
    std::vector<std::string> all = applied;
    all.push_back("show");
    all.push_back("focus");
    EXPECT_EQ(calls, all);
}

TEST_F(BootstrapTest, LeavesFullScreenMaximisedAndMinimisedStates) {
    registerWindowManagement();
    // The cast holds because registerWindowManagement stored exactly this type under the name.
    auto& window =
        static_cast<RecordingWindowManagement&>(*host.plugins[kWindowManagementPluginName]);
    window.fullScreen = window.maximized = window.minimized = true;
    TavrinBootstrap::run(host, sampleSpec(), sampleHome);
    // Skips the three calls before the queries and takes the six from isFullScreen to restore.
    // Each state is undone right after its query and before the size is set.
    const std::vector<std::string> start(calls.begin() + 3, calls.begin() + 9);
    EXPECT_EQ(start, (std::vector<std::string>{"isFullScreen", "setFullScreen 0", "isMaximized",
                                               "unmaximize", "isMinimized", "restore"}));
}

TEST_F(BootstrapTest, AFailingWindowStepStillStartsTheUiWithoutShowing) {
    registerWindowManagement("setSize");
    TavrinBootstrap::run(host, sampleSpec(), sampleHome);
    processEvents();
    // The failing call is still recorded, and as the last one: the position, the title and the
    // later show and focus are all dropped, even after events were processed.
    EXPECT_EQ(calls.back(), "setSize 1100x760");
    EXPECT_NE(findHome(host.content), nullptr);
    EXPECT_TRUE(fs::exists(data.path() / "pelmora"));
}

TEST_F(BootstrapTest, MissingPluginsStillStartTheUi) {
    TavrinBootstrap::run(host, sampleSpec(), sampleHome);
    EXPECT_NE(findHome(host.content), nullptr);
}

TEST_F(BootstrapTest, BindsSpecAndStoreBeforeTheExtraOverridesInOrder) {
    const Provider<int> extraA{"extraA", unimplemented<int>("a")};
    const Provider<int> extraB{"extraB", unimplemented<int>("b")};
    TavrinBootstrap::run(host, sampleSpec(), sampleHome,
                         {extraA.overrideWithValue(std::make_shared<int>(1)),
                          extraB.overrideWithValue(std::make_shared<int>(2))});
    ProviderScope* scope = ProviderScope::of(host.qmlEngine());
    ASSERT_NE(scope, nullptr);
    std::vector<std::string> order;
    // The frame's own three bindings come first and the caller's follow in the order given.
    for (const auto& o : scope->overrides()) order.push_back(o.provider->name());
    EXPECT_EQ(order, (std::vector<std::string>{"appSpecProvider", "settingsServiceProvider",
                                               "appHostProvider", "extraA", "extraB"}));
    // Compares addresses: the provider must hand out this very host, while the spec below only has
    // to be equal.
    EXPECT_EQ(&scope->read(appHostProvider), &host);
    EXPECT_EQ(scope->read(appSpecProvider), sampleSpec());
    EXPECT_EQ(scope->read(extraB), 2);
    // The store is the one in the settings folder.
    scope->read(settingsServiceProvider).setString("k", "v").waitForFinished();
    EXPECT_TRUE(fs::exists(data.path() / "pelmora/settings.json"));
    // QML-made objects reach the same scope.
    EXPECT_EQ(ProviderScope::of(host.content), scope);
}

TEST_F(BootstrapTest, ASettingsFolderThatCannotBeMadeEndsRunBeforeAnyUi) {
    testing::writeFile(data.path() / "blocker", "x");
    // Replaces the fixture's folder with the path of a regular file, below which no pelmora folder
    // can be made.
    ScopedEnvironment blocked("TAVRIN_DATA_DIR", (data.path() / "blocker").string());
    registerWindowManagement();
    EXPECT_THROW(TavrinBootstrap::run(host, sampleSpec(), sampleHome), fs::filesystem_error);
    // The folder comes before the UI in the run, so after the error the host has no content and
    // its engine has no scope.
    EXPECT_EQ(host.content, nullptr);
    EXPECT_EQ(ProviderScope::of(host.qmlEngine()), nullptr);
}

}  // namespace
}  // namespace tavrin
