#pragma once

// Small files whose headers promise far more than their data holds, found by fuzzing and made by
// hand: the tests replay them and bench/cost_files.sh measures their decodes (bench's
// write_cost_files writes them out). Each is built here byte for byte.

#include <cstdint>
#include <string>
#include <vector>

namespace codec::test {

struct CostFile {
    std::string name;  // its file name, which says what it is
    std::vector<uint8_t> bytes;
};

// Every costly file, in a fixed order.
std::vector<CostFile> costFiles();

// The bytes of the costly file of that name; throws std::out_of_range for a name not among them.
std::vector<uint8_t> costFile(const std::string& name);

}  // namespace codec::test
