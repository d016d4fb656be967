#pragma once

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace pelmora::test {

// One system call the filter answers instead of the kernel: with `action` (an errno to return,
// or the end of the process), for every call or only for those whose argument `argument` has a
// bit of `flags` set.
struct SyscallRule {
    long number;
    uint32_t action;
    std::optional<int> argument = std::nullopt;
    uint32_t flags = 0;
};

inline uint32_t failWith(int err) {
    return SECCOMP_RET_ERRNO | (static_cast<uint32_t>(err) & SECCOMP_RET_DATA);
}
inline constexpr uint32_t kKillProcess = SECCOMP_RET_KILL_PROCESS;

// Answers the calling thread's calls by the rules from now on, as a file system that refuses a
// feature (or a kill at that call) would: other threads, and threads started before, are not
// affected. False when the kernel takes no filter, so that a test can skip.
inline bool filterThisThread(const std::vector<SyscallRule>& rules) {
    constexpr uint32_t kNumber = offsetof(seccomp_data, nr);
    // The low word of a 64-bit argument.
    const auto argumentLow = [](int i) {
        return static_cast<uint32_t>(offsetof(seccomp_data, args) + 8 * static_cast<size_t>(i) +
                                     (std::endian::native == std::endian::little ? 0 : 4));
    };
    std::vector<sock_filter> program;
    const auto add = [&](uint16_t code, uint32_t k, uint8_t jt = 0, uint8_t jf = 0) {
        program.push_back(sock_filter{code, jt, jf, k});
    };
    for (const SyscallRule& rule : rules) {
        add(BPF_LD | BPF_W | BPF_ABS, kNumber);
        const uint8_t rest = rule.argument ? 3 : 1;
        add(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(rule.number), 0, rest);
        if (rule.argument) {
            add(BPF_LD | BPF_W | BPF_ABS, argumentLow(*rule.argument));
            add(BPF_JMP | BPF_JSET | BPF_K, rule.flags, 0, 1);
        }
        add(BPF_RET | BPF_K, rule.action);
    }
    add(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
    sock_fprog fprog{static_cast<unsigned short>(program.size()), program.data()};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
    return prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &fprog) == 0;
}

}  // namespace pelmora::test
