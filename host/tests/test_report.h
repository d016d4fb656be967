#pragma once

// A small report for the test programs that run under Wine: each expectation is one line, and
// the last line counts them ("N passed, N failed"). The program's exit code is non-zero when any
// failed.

#include <cstdio>
#include <string>

namespace test_support {

class TestReport {
  public:
    // `detail` is printed only when the expectation fails.
    void Expect(bool ok, const std::string& what, const std::string& detail = {}) {
        std::printf("%s: %s%s\n", ok ? "ok  " : "FAIL", what.c_str(),
                    ok || detail.empty() ? "" : ("\n  " + detail).c_str());
        std::fflush(stdout);
        (ok ? passed_ : failed_) += 1;
    }

    // Prints the counts; the exit code for main.
    int Finish() const {
        std::printf("%d passed, %d failed\n", passed_, failed_);
        return failed_ == 0 && passed_ > 0 ? 0 : 1;
    }

  private:
    int passed_ = 0;
    int failed_ = 0;
};

}  // namespace test_support
