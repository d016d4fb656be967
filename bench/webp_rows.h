#pragma once

#include <webp/decode.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "formats/webp_decoder.h"

#include "memory_policy.h"
#include "side_by_side.h"

namespace bench {

// One row of the WebP benches: the file decoded to RGBA by WebPDecoder and by libwebp
// (WebPDecodeRGBA), first once each to compare the outputs (no sample more than `tolerance`
// apart, else no figures), then in turn `runs` times, each run decoding into new memory under
// the process's memory policy and freeing it again, both sides alike.
inline void webpRow(const std::string& name, const std::vector<uint8_t>& bytes, int tolerance,
                    int runs, double goal, MemoryPolicy policy) {
    int w = 0, h = 0;
    int diff = -1;
    {
        const std::optional<codec::Image> image = codec::WebPDecoder().decode(bytes);
        uint8_t* theirs = WebPDecodeRGBA(bytes.data(), bytes.size(), &w, &h);
        const auto px = image ? image->toUint8List() : std::span<const uint8_t>();
        if (theirs && px.size() == size_t{4} * w * h) {
            diff = 0;
            for (size_t i = 0; i < px.size(); ++i)
                diff = std::max(diff, std::abs(px[i] - theirs[i]));
        }
        WebPFree(theirs);
    }
    const std::string label = name + " " + std::to_string(w) + "x" + std::to_string(h) + ", " +
                              toString(policy) + " memory";
    if (diff < 0 || diff > tolerance) {
        std::printf("%s: OUTPUTS DIFFER (%s), no figures\n", label.c_str(),
                    diff < 0 ? "a decode failed or the sizes differ" : "samples too far apart");
        return;
    }
    if (!rowSelected(label)) return;
    Timings ours, peer;
    alternate(
        runs, [&] { codec::WebPDecoder().decode(bytes); },
        [&] {
            int ww, hh;
            WebPFree(WebPDecodeRGBA(bytes.data(), bytes.size(), &ww, &hh));
        },
        ours, peer);
    printComparison(label, "libwebp", ours, peer, goal, true);
}

}  // namespace bench
