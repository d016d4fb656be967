// The host's helpers on their own: text conversion, DPI scaling, the engine project, and the
// console of its own.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "console.h"
#include "dpi_scale.h"
#include "engine_project.h"
#include "test_report.h"
#include "text_conversion.h"

using test_support::TestReport;

namespace {

void TestUtf16ToUtf8(TestReport& report) {
    struct Case {
        const char* name;
        std::wstring input;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"empty", L"", ""},
        {"ASCII", L"wendmark --flag", "wendmark --flag"},
        {"two-byte and three-byte characters", L"gr\u00FC\u00DFe \u65E5\u672C",
         "gr\xC3\xBC\xC3\x9F"
         "e \xE6\x97\xA5\xE6\x9C\xAC"},
        {"surrogate pair", std::wstring{L'a', wchar_t(0xD83D), wchar_t(0xDE00), L'b'},
         "a\xF0\x9F\x98\x80"
         "b"},
        {"unpaired high surrogate", std::wstring{L'a', wchar_t(0xD83D), L'b'}, ""},
        {"unpaired low surrogate", std::wstring{L'a', wchar_t(0xDE00)}, ""},
        {"high surrogate at the end", std::wstring{L'a', wchar_t(0xD83D)}, ""},
    };
    for (const Case& c : cases) {
        // Invalid input has to give an empty string, not the part before the bad unit: an 'a'
        // followed by a lone surrogate yields nothing.
        const std::string converted = host::Utf16ToUtf8(c.input.c_str());
        report.Expect(converted == c.expected, std::string("Utf16ToUtf8: ") + c.name,
                      "got \"" + converted + "\"");
    }
    report.Expect(host::Utf16ToUtf8(nullptr).empty(), "Utf16ToUtf8: absent input");
}

void TestDpiScale(TestReport& report) {
    struct Case {
        unsigned int dpi;
        int unscaled;
        int expected;
    };
    // Truncated towards zero, never rounded.
    const std::vector<Case> cases = {
        {96, 1280, 1280}, {120, 10, 12}, {120, 1280, 1600}, {144, 10, 15},
        {144, 720, 1080}, {168, 10, 17}, {168, 1280, 2240}, {72, 11, 8},
        {192, 11, 22},    {110, 10, 11}, {110, 1280, 1466}, {120, -10, -12},
    };
    // At 168 DPI the factor is 1.75, so 10 gives 17.5 and then 17. The negative case tells
    // truncation from rounding down: -10 at 120 DPI gives -12.5, which becomes -12 and not -13.
    for (const Case& c : cases) {
        const int scaled = host::Scale(c.unscaled, host::ScaleFactorForDpi(c.dpi));
        report.Expect(scaled == c.expected,
                      "Scale " + std::to_string(c.unscaled) + " at " + std::to_string(c.dpi) +
                          " DPI gives " + std::to_string(c.expected),
                      "got " + std::to_string(scaled));
    }
}

void TestEngineProject(TestReport& report) {
    const host::EngineProject project(L"data");
    report.Expect(project.assets_path() == L"data\\ui_assets" &&
                      project.icu_data_path() == L"data\\icudtl.dat" &&
                      project.app_library_path() == L"data\\app.so",
                  "EngineProject: the three paths under the data folder, relative");
    report.Expect(project.entry_point().empty() && project.entry_point_arguments().empty() &&
                      project.gpu_preference() == 0 && project.ui_thread_policy() == 0,
                  "EngineProject: default entry point, no arguments, zeros");
}

// Reads the active screen buffer of the process's console as one string, row after row without
// line breaks and with blank cells as spaces. Empty when there is no console or its size cannot be
// queried.
std::wstring ConsoleText() {
    HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    std::wstring text;
    if (console != INVALID_HANDLE_VALUE && GetConsoleScreenBufferInfo(console, &info)) {
        const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
        text.resize(cells);
        DWORD read = 0;
        ReadConsoleOutputCharacterW(console, text.data(), cells, COORD{0, 0}, &read);
        text.resize(read);
    }
    if (console != INVALID_HANDLE_VALUE) CloseHandle(console);
    return text;
}

// Runs in a child process, since afterwards its standard streams belong to the new console:
// attaches one, writes to it through both stream libraries and reads the console back. Writes one
// verdict per line to `result_path`.
int ConsoleChild(const std::string& result_path) {
    // A process can have only one console, so AllocConsole would fail while an inherited one is
    // attached.
    FreeConsole();
    host::AttachNewConsole();
    std::printf("c-stream-marker\n");
    // The console is read directly below, so text still waiting in the C buffer would be missed.
    std::fflush(stdout);
    std::cerr << "cxx-stream-marker" << std::endl;
    const std::wstring text = ConsoleText();
    // A file, since the child's output streams now lead to its own console and not to the parent.
    std::ofstream result(result_path);
    // A missing marker leaves a "-" line, so full success reads console, stdout, stderr.
    result << (text.empty() ? "no console" : "console") << "\n"
           << (text.find(L"c-stream-marker") != std::wstring::npos ? "stdout" : "-") << "\n"
           << (text.find(L"cxx-stream-marker") != std::wstring::npos ? "stderr" : "-") << "\n";
    return 0;
}

// A file that cannot be opened gives an empty string, which fails the checks made on it.
std::string ReadText(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Starts this same program in its console-child mode and judges it by two files: the verdicts that
// ConsoleChild writes and the log named in the environment.
void TestAttachNewConsole(TestReport& report, const char* program) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string log = std::string(temp) + "host-helpers-console.log";
    const std::string result = std::string(temp) + "host-helpers-console.txt";
    // Files left by an earlier run could otherwise pass for this run's results.
    DeleteFileA(log.c_str());
    DeleteFileA(result.c_str());
    // Set before the child starts, because the child inherits a copy of the environment as it is
    // then.
    SetEnvironmentVariableA("TEST_ENGINE_LOG", log.c_str());

    // The quotes keep a path with spaces in one argument, so that the child's main sees exactly
    // three.
    std::string command_line = std::string("\"") + program + "\" console-child \"" + result + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                       &startup, &process)) {
        // Waits 30 seconds at most, so a hanging child cannot block the run for good.
        WaitForSingleObject(process.hProcess, 30000);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    const std::string verdicts = ReadText(result);
    // Matches only at the very start, so "no console" does not pass.
    report.Expect(verdicts.rfind("console\n", 0) == 0,
                  "AttachNewConsole: the process has a console of its own", verdicts);
    report.Expect(verdicts.find("stdout") != std::string::npos,
                  "AttachNewConsole: standard output goes to the new console", verdicts);
    report.Expect(verdicts.find("stderr") != std::string::npos,
                  "AttachNewConsole: standard error, through the C++ stream, goes there too",
                  verdicts);
    report.Expect(ReadText(log) == "engine_resync_output_streams\n",
                  "AttachNewConsole: the engine resynchronises its output streams", ReadText(log));
    DeleteFileA(log.c_str());
    DeleteFileA(result.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    // Comes before the tests: a child that ran them would start another child in turn.
    if (argc == 3 && std::string(argv[1]) == "console-child") return ConsoleChild(argv[2]);
    TestReport report;
    TestUtf16ToUtf8(report);
    TestDpiScale(report);
    TestEngineProject(report);
    TestAttachNewConsole(report, argv[0]);
    return report.Finish();
}
