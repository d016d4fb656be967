#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace engine::testing {

// A program started by a test; killed at the end unless it has exited.
class ChildProcess {
  public:
    // `environment` entries ("NAME=value") are added to the test's own; stdout and stderr go to
    // `outputFile` when given. `keepFd` stays open in the child.
    ChildProcess(const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment, const std::string& outputFile = {},
                 int keepFd = -1) {
        pid_ = ::fork();
        if (pid_ != 0) return;
        for (const auto& entry : environment) ::putenv(const_cast<char*>(entry.c_str()));
        if (!outputFile.empty()) {
            const int out = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        std::vector<char*> argv;
        for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        if (keepFd >= 0) ::fcntl(keepFd, F_SETFD, 0);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    // Asked to end first, so that a server can remove its lock files; killed when it does not.
    ~ChildProcess() {
        if (pid_ <= 0 || !running()) return;
        ::kill(pid_, SIGTERM);
        if (!waitForExit(std::chrono::seconds(3))) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The exit code once the process has ended within `limit`; -1 when killed by a signal.
    std::optional<int> waitForExit(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (!running()) return exitCode_;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return std::nullopt;
    }
    bool running() {
        if (exited_) return false;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            exited_ = true;
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return !exited_;
    }

  private:
    pid_t pid_ = -1;
    bool exited_ = false;
    int exitCode_ = -1;
};

}  // namespace engine::testing
