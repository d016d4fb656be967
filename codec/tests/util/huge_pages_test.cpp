#include "util/huge_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "image/image.h"

namespace codec {
namespace {

// The VmFlags of the mapping that holds `address`, from /proc/self/smaps; "" when not found.
std::string mappingFlags(const void* address) {
    std::ifstream smaps("/proc/self/smaps");
    const auto a = reinterpret_cast<uintptr_t>(address);
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        uintptr_t from = 0, to = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> from >> dash >> to && dash == '-') {
            inside = from <= a && a < to;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            return line;
        }
    }
    return "";
}

// Large pixel storage, zero-filled or not, lies in memory advised for huge pages, so that
// writing a decoded photo costs one page fault per 2 MB.
TEST(HugePages, LargeImageStorageIsAdvised) {
    if (!std::ifstream("/proc/self/smaps")) GTEST_SKIP() << "no /proc/self/smaps (not Linux)";
    for (const bool uninitialised : {false, true}) {
        ImageOptions options;
        options.uninitialised = uninitialised;
        Image image(2048, 1024, options);  // 6 MB: at least two whole huge pages inside
        const uint8_t* middle = image.data()->data() + image.data()->length() / 2;
        const std::string flags = mappingFlags(middle);
        ASSERT_FALSE(flags.empty());
        EXPECT_NE(flags.find(" hg"), std::string::npos) << flags;
    }
}

}  // namespace
}  // namespace codec
