// The engine's C interface as a host uses it, with a small app library.
#include "engine_api.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <cstdlib>
#include <new>
#include <string>

#include "engine/plugin.h"
#include "engine_plugins.h"

namespace {

// How many more allocations of this thread succeed before one fails as it would when memory runs
// out; below 0, all do.
thread_local int allocationsBeforeFailure = -1;

}  // namespace

// Replaces the allocator for the whole test program. A count of 2 lets two allocations pass and
// fails the third; at 0 the count stays there, so later ones on this thread fail too until the
// test sets it back to -1.
void* operator new(std::size_t size) {
    if (allocationsBeforeFailure == 0) throw std::bad_alloc();
    if (allocationsBeforeFailure > 0) --allocationsBeforeFailure;
    // malloc(0) may return null, which would look like exhausted memory, so one byte is asked for
    // instead.
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}

// Blocks come from malloc above, so both forms of delete have to hand them to free.
void operator delete(void* block) noexcept {
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}

namespace {

// The result only points into `args` and the given strings: they must outlive it, and `args` must
// not grow after the call.
EngineProject project(const char* library, const char* entry, std::vector<const char*>& args) {
    EngineProject p{};
    p.struct_size = sizeof(EngineProject);
    p.assets_path = "data/ui_assets";
    p.icu_data_path = "data/icudtl.dat";
    p.app_library_path = library;
    p.entry_point = entry;
    p.entry_point_argc = static_cast<int>(args.size());
    p.entry_point_argv = args.empty() ? nullptr : args.data();
    return p;
}

// Holds nothing, since only its presence counts: the test app looks the plug-in up by name and
// records whether it found one.
class Marker : public engine::Plugin {};

void countFrame(void* count) {
    ++*static_cast<int*>(count);
}

// The controller queues the entry point with a zero timer, so whatever happens before the first
// processEvents call comes ahead of the app's start.
TEST(EngineApi, RunsTheEntryPointAfterTheHostRegisteredItsPlugins) {
    std::vector<const char*> args{"a", "b"};
    const EngineProject p = project(TEST_APP_LIBRARY, "custom_entry", args);
    EngineRef engine = engine_create(&p);
    ASSERT_NE(engine, nullptr);
    // One engine per process.
    EXPECT_EQ(engine_create(&p), nullptr);

    // From here the controller owns the engine; destroying the controller at the end is what ends
    // both.
    EngineViewControllerRef controller = engine_view_controller_create(800, 600, engine);
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(engine_view_controller_get_engine(controller), engine);
    EnginePluginRegistrarRef registrar =
        engine_get_plugin_registrar(engine, kWindowManagementPluginName);
    EXPECT_EQ(engine_get_plugin_registrar(engine, kWindowManagementPluginName), registrar);
    engine::PluginRegistrar::from(registrar).setPlugin(std::make_unique<Marker>());
    // An allocation failing anywhere in making a registrar gives none, and the next request for
    // the name makes one.
    for (int fails = 0; fails < 4; ++fails) {
        SCOPED_TRACE(fails);
        // A new name each round forces a new registrar, and it is built before the count is set so
        // that its own allocations are not counted.
        const std::string name = "short " + std::to_string(fails);
        allocationsBeforeFailure = fails;
        EnginePluginRegistrarRef made = engine_get_plugin_registrar(engine, name.c_str());
        // Lifted before the retry and gtest's checks, which need memory themselves.
        allocationsBeforeFailure = -1;
        // When making a registrar takes no more than `fails` allocations, the first call already
        // succeeds, so both outcomes are accepted.
        if (made == nullptr) made = engine_get_plugin_registrar(engine, name.c_str());
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(engine::PluginRegistrar::from(made).view(),
                  engine::PluginRegistrar::from(registrar).view());
        EXPECT_EQ(engine_get_plugin_registrar(engine, name.c_str()), made);
    }

    auto* window = static_cast<QQuickWindow*>(
        engine_view_get_native_window(engine_view_controller_get_view(controller)));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(engine::PluginRegistrar::from(registrar).view(), window);
    int frames = 0;
    engine_set_next_frame_callback(engine, countFrame, &frames);
    engine_view_controller_force_redraw(controller);
    // No content yet: no frame to report.
    EXPECT_EQ(frames, 0);
    ASSERT_TRUE(window->contentItem()->childItems().isEmpty());

    // A pass runs the zero timer and with it the entry point; the limit of 20 keeps a frame that
    // never comes from hanging the test.
    for (int i = 0; i < 20 && frames == 0; ++i) QCoreApplication::processEvents();
    ASSERT_EQ(window->contentItem()->childItems().size(), 1);
    QQuickItem* content = window->contentItem()->childItems().front();
    // "custom" names the entry point that ran, "a b" are its arguments, and "plugin" shows that
    // the Marker was registered before it started.
    EXPECT_EQ(content->objectName(), QStringLiteral("custom a b plugin"));
    EXPECT_EQ(content->size(), window->size());
    EXPECT_EQ(frames, 1);
    // The callback runs once.
    engine_view_controller_force_redraw(controller);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(frames, 1);

    intptr_t result = 7;
    EXPECT_FALSE(
        engine_view_controller_offer_window_message(controller, window, 0x001D, 0, 0, &result));
    EXPECT_EQ(engine_get_monitor_dpi(nullptr), 96u);
    engine_reload_system_fonts(engine);
    engine_resync_output_streams();
    engine_view_controller_destroy(controller);
    // The engine owns the QApplication, so none may be left once the controller has gone.
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
}

TEST(EngineApi, RefusesProjectsItCannotRun) {
    std::vector<const char*> none;
    const EngineProject missing = project("/nonexistent/app.so", nullptr, none);
    EXPECT_EQ(engine_create(&missing), nullptr);
    // The library itself loads here, so a missing entry point has to be noticed at creation and
    // not first in the event loop.
    const EngineProject noEntry = project(TEST_APP_LIBRARY, "no_such_entry", none);
    EXPECT_EQ(engine_create(&noEntry), nullptr);
    EngineProject old = project(TEST_APP_LIBRARY, nullptr, none);
    old.struct_size = sizeof(EngineProject) - 8;
    EXPECT_EQ(engine_create(&old), nullptr);
    EXPECT_EQ(engine_create(nullptr), nullptr);
    EXPECT_EQ(engine_view_controller_create(800, 600, nullptr), nullptr);
}

}  // namespace
