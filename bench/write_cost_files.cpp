// Writes the small costly files that the codec's tests build into a folder, for cost_files.sh.
//   write_cost_files FOLDER
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "support/cost_files.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_cost_files FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    for (const codec::test::CostFile& file : codec::test::costFiles()) {
        std::ofstream out(folder / file.name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.bytes.data()),
                  static_cast<std::streamsize>(file.bytes.size()));
        if (!out) {
            std::fprintf(stderr, "%s: cannot write\n", (folder / file.name).c_str());
            return 1;
        }
    }
    return 0;
}
