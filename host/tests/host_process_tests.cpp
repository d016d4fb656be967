// Runs wendmark.exe with the test engine and reads back the event log: what the host hands the
// engine, in which order it calls it, how it sizes, themes and shows its window, how it answers
// the messages that the engine sends it, and its exit codes.
#include <windows.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "test_report.h"

using test_support::TestReport;

namespace {

// This key and the desktop key below are opened under HKEY_CURRENT_USER by SetDword, SetText and
// DeleteValue. What a test writes there outlives the child process, so each test that touches the
// registry puts a value back or deletes it at its end.
constexpr wchar_t kThemeKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t kLightThemeValue[] = L"AppsUseLightTheme";
constexpr wchar_t kDesktopKey[] = L"Control Panel\\Desktop";

// What one child process left behind, filled by RunHost after the process has ended. The tests
// therefore read a finished log and never race with the program. If the process could not be
// started, the events stay empty and the exit code is 1000.
struct HostRun {
    DWORD exit_code = 0;
    std::string error_output;
    std::vector<std::string> events;

    // Matches by prefix, as Index does, so a caller may give just the start of a long event. For a
    // negated check this is the stricter reading: no event may even begin with the text.
    bool Has(const std::string& event) const { return Index(event) >= 0; }

    // The position of the first event that begins with `prefix`, or -1.
    int Index(const std::string& prefix) const {
        for (size_t i = 0; i < events.size(); ++i) {
            // rfind with position 0 can match only at the start of the event, so the same text
            // further along the line does not count.
            if (events[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
        }
        return -1;
    }

    // The events whose name (first word) is one of `names`, in log order.
    std::vector<std::string> Named(const std::vector<std::string>& names) const {
        std::vector<std::string> found;
        for (const std::string& event : events) {
            // An event of one word has no space; find then gives npos and substr takes the whole
            // line. The name is compared in full, so asking for "engine_create" does not also
            // bring in "engine_create_argument", as a bare prefix would.
            const std::string name = event.substr(0, event.find(' '));
            if (std::find(names.begin(), names.end(), name) != names.end()) found.push_back(event);
        }
        return found;
    }

    std::string Joined() const {
        std::string text;
        for (const std::string& event : events) text += "\n    " + event;
        return text;
    }
};

// The folder of the test program itself, without the trailing backslash. The host is started from
// here, and the log and error files are written here too.
std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    return folder.substr(0, folder.find_last_of(L'\\'));
}

// Binary mode keeps line ends as the child wrote them, which is why Lines strips "\r" and
// TestExitCodes accepts two forms of the message. A file that cannot be opened reads as an empty
// string.
std::string ReadFile(const std::wstring& path) {
    std::ifstream file(path.c_str(), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Splits at line feeds and drops one carriage return from each line: "a\r\nb\r\n" gives "a" and
// "b", with no empty line for the last line end. Empty text gives no lines at all.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

using Environment = std::map<std::wstring, std::wstring>;

// Starts wendmark.exe from this program's folder with `arguments` and the test engine steered by
// `environment`, waits for it to end and collects its exit code, standard error and event log.
// Waits for a process started under this program's debugger, letting it run on.
void RunDebugLoop(HANDLE process) {
    // A debugged process stands still at each debug event until ContinueDebugEvent is called, so
    // without this loop the child would never get as far as its own code.
    bool initial_breakpoint_seen = false;
    DEBUG_EVENT event{};
    // The 60 seconds limit the gap between two events, not the whole run. If they pass, the loop
    // ends and RunHost's own wait, with its termination of a hung child, takes over.
    while (WaitForDebugEvent(&event, 60000)) {
        DWORD status = DBG_CONTINUE;
        switch (event.dwDebugEventCode) {
            case CREATE_PROCESS_DEBUG_EVENT:
                // The debugger receives this file handle as its own and has to close it, or one
                // would leak for the program and one for each DLL. It can be null, hence the test.
                if (event.u.CreateProcessInfo.hFile) CloseHandle(event.u.CreateProcessInfo.hFile);
                break;
            case LOAD_DLL_DEBUG_EVENT:
                if (event.u.LoadDll.hFile) CloseHandle(event.u.LoadDll.hFile);
                break;
            case EXCEPTION_DEBUG_EVENT:
                // The system's breakpoint at start-up is the debugger's; anything else is the
                // program's own to handle.
                if (!initial_breakpoint_seen &&
                    event.u.Exception.ExceptionRecord.ExceptionCode == EXCEPTION_BREAKPOINT) {
                    // Just the first breakpoint is swallowed. A later one raised by the program
                    // takes the other branch like any other exception.
                    initial_breakpoint_seen = true;
                } else {
                    // Sends the exception on to the program's own handlers. Continuing with
                    // DBG_CONTINUE would tell the system that it had been dealt with, and a crash
                    // in the host would be hidden.
                    status = DBG_EXCEPTION_NOT_HANDLED;
                }
                break;
        }
        // Worked out before the event is continued but acted on afterwards: the exit event needs
        // its ContinueDebugEvent as well, or the process could not finish ending and RunHost would
        // wait for it in vain.
        const bool exited = event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT &&
                            event.dwProcessId == GetProcessId(process);
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
        if (exited) return;
    }
}

// Runs have to follow one another, because the settings for the child go through this process's
// own environment. With `debugged` set, this thread becomes the child's debugger and must also be
// the one that waits for its debug events.
HostRun RunHost(const std::wstring& arguments, const Environment& environment,
                bool debugged = false) {
    // Together with the process id this makes the file names unique, for example events-4120-2.log
    // for the second run of process 4120. Test groups running side by side in the same folder do
    // not mix their logs.
    static int run_number = 0;
    ++run_number;
    const std::wstring folder = ProgramFolder();
    const std::wstring suffix =
        std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(run_number);
    const std::wstring log_path = folder + L"\\events-" + suffix + L".log";
    const std::wstring error_path = folder + L"\\stderr-" + suffix + L".txt";
    // Process ids are reused. A log left by an earlier process of the same id could otherwise be
    // taken for this run's events if the child writes none.
    DeleteFileW(log_path.c_str());

    // Variables set for one run stay in this process, so a TEST_ENGINE_FAIL from the run before
    // would make the next one fail too. Passing nullptr removes the variable.
    for (const wchar_t* name :
         {L"TEST_ENGINE_FAIL", L"TEST_ENGINE_SCENARIO", L"TEST_ENGINE_CLOSE"}) {
        SetEnvironmentVariableW(name, nullptr);
    }
    // The default comes before the caller's map, so a test can override it. The log path comes
    // after the map, so a test cannot redirect the log away from the file that is read below.
    SetEnvironmentVariableW(L"TEST_ENGINE_CLOSE", L"1");
    for (const auto& [name, value] : environment) {
        SetEnvironmentVariableW(name.c_str(), value.c_str());
    }
    SetEnvironmentVariableW(L"TEST_ENGINE_LOG", log_path.c_str());

    // The TRUE makes the file handle inheritable. The child can write to it only because of this
    // and of the inherit flag given to CreateProcessW.
    SECURITY_ATTRIBUTES inheritable{sizeof(inheritable), nullptr, TRUE};
    HANDLE error_file = CreateFileW(error_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                    &inheritable, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    // Standard output goes into the same file, so stray output there also breaks the check that a
    // normal run writes nothing.
    startup.hStdOutput = error_file;
    startup.hStdError = error_file;
    // The quotes keep a folder with spaces in one piece as the program name. The string is not
    // const because CreateProcessW may write into the command line that it is given.
    std::wstring command_line = L"\"" + folder + L"\\wendmark.exe\"";
    if (!arguments.empty()) command_line += L" " + arguments;

    HostRun run;
    PROCESS_INFORMATION process{};
    // Wine can refuse a new process now and then when the machine is very busy: try again.
    bool started = false;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        if (attempt > 0) Sleep(1000);
        // The null environment block hands down this process's variables, including those set
        // above. The program's folder becomes the working directory.
        started = CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE,
                                 debugged ? DEBUG_ONLY_THIS_PROCESS : 0, nullptr, folder.c_str(),
                                 &startup, &process);
    }
    if (!started) {
        // 1000 here and 1001 below stand apart from the 0 and 1 that the tests expect, so a
        // failure report shows whether the child never started or had to be stopped.
        run.exit_code = 1000;
    } else {
        // This has to come before the plain wait, since a child with an unanswered debug event
        // makes no progress towards its end.
        if (debugged) RunDebugLoop(process.hProcess);
        // Generous: a loaded machine starts Wine processes slowly.
        if (WaitForSingleObject(process.hProcess, 90000) != WAIT_OBJECT_0) {
            TerminateProcess(process.hProcess, 1001);
            // TerminateProcess returns before the process is gone. The short wait lets the exit
            // code become final and the child's files be released before they are read and
            // deleted.
            WaitForSingleObject(process.hProcess, 5000);
        }
        GetExitCodeProcess(process.hProcess, &run.exit_code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    // The file was opened without sharing for deletion, so DeleteFileW below could not remove it
    // while this handle is still open.
    CloseHandle(error_file);
    run.error_output = ReadFile(error_path);
    run.events = Lines(ReadFile(log_path));
    DeleteFileW(error_path.c_str());
    DeleteFileW(log_path.c_str());
    return run;
}

// RegSetKeyValueW creates the key when it is missing and replaces an existing value together with
// its type, so the outcome does not depend on what was stored before.
void SetDword(const wchar_t* key, const wchar_t* name, DWORD value) {
    RegSetKeyValueW(HKEY_CURRENT_USER, key, name, REG_DWORD, &value, sizeof(value));
}

// The size is counted in bytes and includes the terminating null: the text "0" is two characters,
// so 4 bytes.
void SetText(const wchar_t* key, const wchar_t* name, const std::wstring& value) {
    RegSetKeyValueW(HKEY_CURRENT_USER, key, name, REG_SZ, value.c_str(),
                    static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

// Removes just the value and leaves its key. The result is not looked at, so a value that is
// already missing is no failure.
void DeleteValue(const wchar_t* key, const wchar_t* name) {
    RegDeleteKeyValueW(HKEY_CURRENT_USER, key, name);
}

std::string Describe(const HostRun& run) {
    return " (exit " + std::to_string(run.exit_code) + ", events:" + run.Joined() + ")";
}

void TestArguments(TestReport& report) {
    struct Case {
        const char* name;
        std::wstring arguments;
        std::vector<std::string> expected;
    };
    // A lone surrogate such as 0xD800 has no UTF-8 form; the host is expected to pass an empty
    // string in its place, so that "b" keeps index 1. The UTF-8 literal is split before the "e"
    // because that letter is a hex digit and would otherwise be read as part of the escape \x9F.
    const std::vector<Case> cases = {
        {"two arguments",
         L"a b",
         {"engine_create_argument 0 \"a\"", "engine_create_argument 1 \"b\""}},
        {"no arguments", L"", {}},
        {"non-ASCII argument",
         L"\"gr\u00FC\u00DFe \u65E5\u672C\"",
         {"engine_create_argument 0 \"gr\xC3\xBC\xC3\x9F"
          "e \xE6\x97\xA5\xE6\x9C\xAC\""}},
        {"unpaired surrogate",
         std::wstring(L"x") + wchar_t(0xD800) + L"y b",
         {"engine_create_argument 0 \"\"", "engine_create_argument 1 \"b\""}},
    };
    for (const Case& c : cases) {
        const HostRun run = RunHost(c.arguments, {});
        // The number of expected events is also the expected count: two arguments give "argc=2
        // argv=set", none give "argc=0 argv=null".
        const std::string count = "argc=" + std::to_string(c.expected.size()) +
                                  (c.expected.empty() ? " argv=null" : " argv=set");
        // The space after "engine_create" matters: without it Index could stop at an
        // "engine_create_argument" event instead.
        report.Expect(run.Index("engine_create ") >= 0 &&
                          run.events[run.Index("engine_create ")].find(count) != std::string::npos,
                      std::string(c.name) + ": the engine gets " + count, Describe(run));
        // Comparing the full lists also catches an extra, a missing or a swapped argument, not
        // just a wrong text.
        report.Expect(run.Named({"engine_create_argument"}) == c.expected,
                      std::string(c.name) + ": the arguments in UTF-8, in order", Describe(run));
    }
}

void TestExitCodes(TestReport& report) {
    const HostRun closed = RunHost(L"", {});
    report.Expect(closed.exit_code == 0, "closing the window exits with 0", Describe(closed));
    report.Expect(closed.error_output.empty(),
                  "nothing on standard error after a normal run: " + closed.error_output);

    for (const wchar_t* failing : {L"engine", L"view"}) {
        const HostRun run = RunHost(L"", {{L"TEST_ENGINE_FAIL", failing}});
        // Converting one side to std::wstring makes this a comparison of the characters; two plain
        // pointers would be compared by address.
        const std::string what = failing == std::wstring(L"engine") ? "engine" : "view";
        report.Expect(run.exit_code == 1, "a failing " + what + " exits with 1", Describe(run));
        // Both line ends pass, since it depends on the mode of the stream whether "\n" is written
        // as "\r\n".
        report.Expect(run.error_output == "Failed to create view controller.\r\n" ||
                          run.error_output == "Failed to create view controller.\n",
                      "a failing " + what + " writes the message to standard error: \"" +
                          run.error_output + "\"");
        report.Expect(!run.Has("frame") && !run.Has("engine_get_plugin_registrar"),
                      "a failing " + what + " registers nothing and shows nothing", Describe(run));
        if (what == "view") {
            // The failed creation ended the engine: the host must not end it again.
            report.Expect(!run.Has("engine_destroy"),
                          "the host leaves the engine to the failed view", Describe(run));
        }
    }
}

void TestCallOrder(TestReport& report) {
    const HostRun run = RunHost(L"", {});
    // Named returns log order whatever the order of this list, so the list only selects. Events
    // that are not in it may come anywhere without breaking the test.
    const std::vector<std::string> calls =
        run.Named({"engine_get_monitor_dpi", "engine_create", "engine_view_controller_create",
                   "engine_get_plugin_registrar", "file_selection_plugin_register",
                   "screen_information_plugin_register", "window_management_plugin_register",
                   "engine_set_next_frame_callback", "engine_view_controller_force_redraw", "frame",
                   "next_frame_callback_ran", "engine_view_controller_destroy", "quit_retrieved"});
    std::vector<std::string> names;
    for (const std::string& call : calls) {
        std::string name = call.substr(0, call.find(' '));
        // Keeps the plug-in's name but cuts off the registrar, whose value need not be the same in
        // two runs: "engine_get_plugin_registrar name=file_selection registrar=..." becomes
        // "engine_get_plugin_registrar name=file_selection".
        if (name == "engine_get_plugin_registrar")
            name += call.substr(call.find(' '), call.find(" registrar=") - call.find(' '));
        names.push_back(name);
    }
    // The order carries several rules: the DPI is asked for before the engine exists, each plug-in
    // is registered right after its registrar is fetched, and the next-frame callback is set
    // before the redraw is forced, so that it is in place when the first frame arrives.
    const std::vector<std::string> expected = {
        "engine_get_monitor_dpi",
        "engine_create",
        "engine_view_controller_create",
        "engine_get_plugin_registrar name=file_selection",
        "file_selection_plugin_register",
        "engine_get_plugin_registrar name=screen_information",
        "screen_information_plugin_register",
        "engine_get_plugin_registrar name=window_management",
        "window_management_plugin_register",
        "engine_set_next_frame_callback",
        "engine_view_controller_force_redraw",
        "frame",
        "next_frame_callback_ran",
        "engine_view_controller_destroy",
        "quit_retrieved",
    };
    report.Expect(names == expected, "the engine calls come in order", Describe(run));
    report.Expect(
        run.Has("engine_create struct_size_ok=1 assets=\"data\\ui_assets\" "
                "icu=\"data\\icudtl.dat\" app=\"data\\app.so\" entry=\"\" argc=0 argv=null "
                "gpu=0 policy=0"),
        "the project: relative paths under data, default entry point, zeros" + Describe(run));

    // Each plug-in gets the registrar that the engine gave out under its name.
    for (const char* plugin : {"file_selection", "screen_information", "window_management"}) {
        const int asked = run.Index(std::string("engine_get_plugin_registrar name=") + plugin);
        const int registered = run.Index(std::string(plugin) + "_plugin_register");
        // Takes the text from "registrar=" to the end of the line. The "=" keeps the search from
        // stopping inside the name "engine_get_plugin_registrar", which is followed by a space. A
        // missing event gives "?" instead of a read at index -1.
        const auto registrar = [&](int index) {
            return index < 0 ? std::string("?")
                             : run.events[index].substr(run.events[index].find("registrar="));
        };
        report.Expect(asked >= 0 && registered >= 0 && registrar(asked) == registrar(registered),
                      std::string(plugin) + " is registered with its own registrar", Describe(run));
    }
    report.Expect(run.Has("engine_view_controller_force_redraw view_adopted=1 window_visible=0 "
                          "focus=view"),
                  "before the first frame the view is the focused child of the still hidden "
                  "window",
                  Describe(run));
    report.Expect(run.Has("next_frame_callback_ran window_visible=1"),
                  "the window shows after the first frame", Describe(run));
    report.Expect(run.Has("first_frame title=wendmark class=HOST_WIN32_WINDOW class_icon=1"),
                  "title, window class and class icon", Describe(run));
    report.Expect(
        run.Has("engine_view_controller_destroy host_window_exists=1") &&
            run.Has("quit_retrieved exit_code=0"),
        "the view controller is destroyed with the window, before the loop ends" + Describe(run));
}

void TestDpi(TestReport& report) {
    struct Case {
        DWORD dpi;
        std::string geometry;
    };
    // The logical window is 1280x720 at 10,10, scaled by DPI/96 with fractions cut off. At 120 DPI
    // the factor is 1.25: 10 becomes 12.5 and so 12, and the size becomes 1600x900. At 144 DPI the
    // factor is 1.5, which gives 15 and 1920x1080.
    const std::vector<Case> cases = {
        {96, "window=10,10,1280x720"},
        {120, "window=12,12,1600x900"},
        {144, "window=15,15,1920x1080"},
    };
    for (const Case& c : cases) {
        SetDword(kDesktopKey, L"LogPixels", c.dpi);
        const HostRun run = RunHost(L"", {});
        const std::string dpi = std::to_string(c.dpi);
        // Checked on its own so that a DPI setting that did not take effect can be told from a
        // host that scales wrongly.
        report.Expect(run.Has("engine_get_monitor_dpi monitor=set dpi=" + dpi),
                      "the monitor reports " + dpi + " DPI", Describe(run));
        const int geometry = run.Index("first_frame_geometry ");
        report.Expect(geometry >= 0 && run.events[geometry].find(c.geometry) != std::string::npos,
                      "at " + dpi + " DPI the window is created at " + c.geometry, Describe(run));
        // The view is created at the size of the client area and fills it.
        const int created = run.Index("engine_view_controller_create ");
        // Stays false when either event is missing, so a run without a window fails the check
        // instead of skipping it.
        bool view_fills_client = false;
        if (geometry >= 0 && created >= 0) {
            // Zero is the mark for "not read": sscanf leaves a variable alone when its text does
            // not match, and the test for width > 0 below then rejects the line.
            int width = 0, height = 0, client_width = 0, client_height = 0, view_width = 0,
                view_height = 0;
            std::sscanf(run.events[created].c_str(),
                        "engine_view_controller_create width=%d height=%d", &width, &height);
            const std::string& line = run.events[geometry];
            std::sscanf(line.substr(line.find("client=")).c_str(), "client=%dx%d", &client_width,
                        &client_height);
            std::sscanf(line.substr(line.find("view=0,0,")).c_str(), "view=0,0,%dx%d", &view_width,
                        &view_height);
            view_fills_client = width > 0 && width == client_width && height == client_height &&
                                view_width == width && view_height == height;
        }
        report.Expect(view_fills_client,
                      "at " + dpi +
                          " DPI the view is made for the client area "
                          "and fills it",
                      Describe(run));
    }
    // Leaves the registry at 96 DPI, so that later groups do not start with the last case's 144.
    SetDword(kDesktopKey, L"LogPixels", 96);
}

void TestTitleBarTheme(TestReport& report) {
    struct Case {
        const char* name;
        std::function<void()> set_up;
        std::vector<std::string> expected;
    };
    // The attribute is the opposite of the registry value: AppsUseLightTheme 0 asks for a dark
    // title bar and gives value=1.
    const std::string dark =
        "DwmSetWindowAttribute class=HOST_WIN32_WINDOW attribute=20 size=4 value=1";
    const std::string light =
        "DwmSetWindowAttribute class=HOST_WIN32_WINDOW attribute=20 size=4 value=0";
    // Each working case expects its line twice, for the two moments at which the host applies the
    // theme. Where the value is missing or is not a DWORD, no call at all is expected: the host
    // leaves the title bar as the system made it. The cases are independent, as each set_up
    // replaces or removes the value whatever its type.
    const std::vector<Case> cases = {
        {"AppsUseLightTheme 0", [] { SetDword(kThemeKey, kLightThemeValue, 0); }, {dark, dark}},
        {"AppsUseLightTheme 1", [] { SetDword(kThemeKey, kLightThemeValue, 1); }, {light, light}},
        {"AppsUseLightTheme missing", [] { DeleteValue(kThemeKey, kLightThemeValue); }, {}},
        {"AppsUseLightTheme as text", [] { SetText(kThemeKey, kLightThemeValue, L"0"); }, {}},
    };
    for (const Case& c : cases) {
        // Has to run before RunHost, because the host already reads the theme while it creates its
        // window.
        c.set_up();
        // Once at creation, once more for the colourisation change.
        const HostRun run = RunHost(L"", {{L"TEST_ENGINE_SCENARIO", L"colorization"}});
        report.Expect(run.Named({"DwmSetWindowAttribute"}) == c.expected,
                      std::string(c.name) +
                          ": the title-bar attribute at creation and on a "
                          "colourisation change",
                      Describe(run));
    }
    // The last case leaves a text value behind; removing it lets later runs start without a theme
    // setting.
    DeleteValue(kThemeKey, kLightThemeValue);
}

void TestMessages(TestReport& report) {
    const HostRun run = RunHost(
        L"",
        {{L"TEST_ENGINE_SCENARIO", L"resize,activate,dpi,font,custom,claim,resize,font,custom"}});
    // The scenario sends resize, font and custom twice, before and after "claim". At first the
    // host answers: fonts are reloaded and the custom message returns 0. Later the engine claims
    // them: no reload is logged, and the custom message returns the engine's 4242. The second
    // resize reports 40,50,900x650, which is the position from the DPI change with the size from
    // the resize.
    const std::vector<std::string> outcomes =
        run.Named({"resized", "activated", "dpi_changed", "engine_reload_system_fonts",
                   "font_change_sent", "custom_message", "engine_claimed", "claiming_messages"});
    // The window frame keeps its size across systems; the client area is what the frame leaves.
    std::vector<std::string> expected_prefixes = {
        "resized window=10,10,900x650",
        "activated focus_before=window focus_after=view",
        "dpi_changed window=40,50,1000x700",
        "engine_reload_system_fonts",
        "font_change_sent",
        "custom_message result=0",
        "claiming_messages",
        "engine_claimed size",
        "resized window=40,50,900x650",
        "engine_claimed font_change",
        "font_change_sent",
        "engine_claimed custom",
        "custom_message result=4242",
    };
    // Closing the window may send further messages that the engine still claims.
    bool in_order = outcomes.size() >= expected_prefixes.size();
    // The length was compared first, so outcomes[i] is in range for every expected prefix. The
    // loop stops at the first event that does not fit.
    for (size_t i = 0; in_order && i < expected_prefixes.size(); ++i) {
        in_order = outcomes[i].rfind(expected_prefixes[i], 0) == 0;
    }
    report.Expect(in_order, "the host's answers to the engine's test messages", Describe(run));

    // While the host handles the size message the view fills the client area; once the engine
    // claims it, the view keeps its old size.
    const auto view_fills_client = [](const std::string& line) {
        int client_width = 0, client_height = 0, view_width = 0, view_height = 0;
        std::sscanf(line.substr(line.find("client=")).c_str(), "client=%dx%d", &client_width,
                    &client_height);
        std::sscanf(line.substr(line.find("view=0,0,")).c_str(), "view=0,0,%dx%d", &view_width,
                    &view_height);
        // The test for a positive width keeps a line whose numbers could not be read, with all
        // four left at 0, from passing as a match.
        return client_width > 0 && client_width == view_width && client_height == view_height;
    };
    // In log order these are the first resize, the DPI change and the claimed resize. The size
    // check comes first in the condition, so the three indices are not used on a shorter list.
    const std::vector<std::string> resized = run.Named({"resized", "dpi_changed"});
    report.Expect(resized.size() == 3 && view_fills_client(resized[0]) &&
                      view_fills_client(resized[1]) && !view_fills_client(resized[2]),
                  "resizing moves the view unless the engine handled the size message",
                  Describe(run));
}

}  // namespace

// The console: the host allocates one of its own only when it cannot attach to its parent's and
// a debugger is attached. This program first runs it from a console of its own, then gives that
// up, so that there is nothing to attach to.
void TestConsole(TestReport& report) {
    // Started from a console, the host attaches to it, even under a debugger.
    FreeConsole();
    // A process can have one console at most, so the inherited one has to be given up before a new
    // one can be allocated.
    AllocConsole();
    // A failing view suits this test: the run is short and writes a known message, which shows
    // where standard error leads.
    const HostRun attached = RunHost(L"", {{L"TEST_ENGINE_FAIL", L"view"}}, true);
    // The resync event is the sign that the host made a console of its own. Searching for the
    // message at position 0 accepts either line end but nothing written ahead of it.
    report.Expect(!attached.Has("engine_resync_output_streams") &&
                      attached.error_output.find("Failed to create view controller.") == 0,
                  "with a console to attach to, even under a debugger: no console of its own",
                  Describe(attached));
    // From here on this process has no console, and both runs below depend on that. They differ
    // only in the debugger, so a difference between them can be put down to it.
    FreeConsole();
    const HostRun plain = RunHost(L"", {{L"TEST_ENGINE_FAIL", L"view"}});
    report.Expect(!plain.Has("engine_resync_output_streams") &&
                      plain.error_output.find("Failed to create view controller.") == 0,
                  "without a console to attach to and without a debugger: no console of its own, "
                  "the message goes to standard error as it was",
                  Describe(plain));
    const HostRun debugged = RunHost(L"", {{L"TEST_ENGINE_FAIL", L"view"}}, true);
    report.Expect(debugged.Has("engine_resync_output_streams") && debugged.exit_code == 1,
                  "under a debugger: a console of its own, the engine's streams resynchronised",
                  Describe(debugged));
    // The host started with standard error redirected to the file, so an empty file shows that it
    // moved the stream to its new console before it wrote the message.
    report.Expect(debugged.error_output.empty(),
                  "under a debugger: the message goes to the new console, not to the old "
                  "standard error: \"" +
                      debugged.error_output + "\"");
}

// One group of tests per ctest test, named on the command line; all of them without one.
int wmain(int argc, wchar_t** argv) {
    // The console group stands last because it leaves this process without a console, and groups
    // after it would start their children in that state.
    const std::vector<std::pair<std::wstring, void (*)(TestReport&)>> groups = {
        {L"arguments", TestArguments},
        {L"exit_codes", TestExitCodes},
        {L"call_order", TestCallOrder},
        {L"dpi", TestDpi},
        {L"title_bar_theme", TestTitleBarTheme},
        {L"messages", TestMessages},
        {L"console", TestConsole},
    };
    TestReport report;
    for (const auto& [name, run] : groups) {
        if (argc < 2 || name == argv[1]) run(report);
    }
    return report.Finish();
}
