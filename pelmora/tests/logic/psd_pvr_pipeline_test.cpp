// PSD documents and PVR textures through the whole compression pipeline.
#include <filesystem>
#include <vector>

#include "pipeline_folder_test.h"

namespace fs = std::filesystem;

namespace pelmora {
namespace {

using Bytes = std::vector<uint8_t>;

void put16(Bytes& b, uint32_t v) {
    b.insert(b.end(), {uint8_t(v >> 8), uint8_t(v)});
}
void put32(Bytes& b, uint32_t v) {
    b.insert(b.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
}
void putLe32(Bytes& b, uint32_t v) {
    b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
}

// An RGB document with transparency, w × h: a blue merged image, transparent on the left half.
Bytes psdDocument(int w, int h) {
    Bytes b = {'8', 'B', 'P', 'S'};
    put16(b, 1);
    b.insert(b.end(), 6, 0);
    put16(b, 4);
    put32(b, static_cast<uint32_t>(h));
    put32(b, static_cast<uint32_t>(w));
    put16(b, 8);
    put16(b, 3);
    put32(b, 0);  // colour mode data
    put32(b, 0);  // resources
    // One empty layer; its negative count makes the fourth merged plane transparency.
    Bytes layer;
    for (int i = 0; i < 4; ++i) put32(layer, 0);
    put16(layer, 0);
    layer.insert(layer.end(), {'8', 'B', 'I', 'M', 'n', 'o', 'r', 'm', 255, 0, 0, 0});
    put32(layer, 0);
    put32(b, static_cast<uint32_t>(4 + 2 + layer.size() + 4));
    put32(b, static_cast<uint32_t>(2 + layer.size()));
    put16(b, 0xFFFF);
    b.insert(b.end(), layer.begin(), layer.end());
    put32(b, 0);  // global mask
    put16(b, 0);  // raw planes
    const int n = w * h;
    for (int plane = 0; plane < 4; ++plane) {
        for (int i = 0; i < n; ++i) {
            const bool opaque = i % w >= w / 2;
            const uint8_t values[4] = {20, 40, 230, static_cast<uint8_t>(opaque ? 255 : 0)};
            b.push_back(plane == 2 && !opaque ? 255 : values[plane]);
        }
    }
    return b;
}

// A version 3 PVRTC texture of w × h whose every packet is opaque red.
Bytes pvrTexture(int w, int h) {
    Bytes b;
    putLe32(b, 0x03525650);
    putLe32(b, 0);
    putLe32(b, 2);  // PVRTC 4 bits per pixel, RGB
    for (int i = 0; i < 3; ++i) putLe32(b, 0);
    putLe32(b, static_cast<uint32_t>(h));
    putLe32(b, static_cast<uint32_t>(w));
    for (int i = 0; i < 5; ++i) putLe32(b, i == 0 || i == 1 ? 1 : 0);
    // Endpoints A (5:5:4) and B (5:5:5), both opaque red.
    const uint32_t color = 31u << 9 << 1 | 1u << 15 | 31u << 10 << 16 | 1u << 31;
    for (int n = 0; n < (w / 4) * (h / 4); ++n) {
        putLe32(b, 0);
        putLe32(b, color);
    }
    return b;
}

class PsdPvrPipeline : public PipelineFolderTest {
  protected:
    void SetUp() override { prepare("psdpvr"); }
};

TEST_F(PsdPvrPipeline, CompressEndToEnd) {
    const struct {
        const char* name;
        Bytes file;
        int width, height;
        int x, y;
        int r, g, b;  // expected colour at (x, y), within the JPEG's error
    } cases[] = {
        {"art.psd", psdDocument(32, 16), 32, 16, 28, 8, 20, 40, 230},
        {"art-left.psd", psdDocument(32, 16), 32, 16, 2, 8, 255, 255, 255},
        {"texture.pvr", pvrTexture(32, 16), 32, 16, 16, 8, 255, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        codec::test::writeFile(path(c.name), c.file);
        const codec::Image image = compressed(path(c.name));
        EXPECT_EQ(fs::path(lastOutput_).extension(), ".jpg") << c.name;
        ASSERT_EQ(image.width(), c.width) << c.name;
        EXPECT_EQ(image.height(), c.height) << c.name;
        const auto p = image.getPixelSafe(c.x, c.y);
        EXPECT_NEAR(p.r(), c.r, 12) << c.name;
        EXPECT_NEAR(p.g(), c.g, 12) << c.name;
        EXPECT_NEAR(p.b(), c.b, 12) << c.name;
    }
}

}  // namespace
}  // namespace pelmora
