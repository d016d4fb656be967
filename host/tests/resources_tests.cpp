// Reads wendmark.exe's resources back as Windows sees them: the icon group with its images, the
// application manifest and the version block.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "test_report.h"

using test_support::TestReport;

namespace {

#pragma pack(push, 2)
// The packing to 2 bytes gives the stored size of 14 bytes. With default alignment the DWORD would
// round the structure up to 16, and from the second entry on each read would be off. Entry 0
// starts at byte 6, right after the header, and entry 1 at byte 20.
struct GroupIconEntry {
    BYTE width;
    BYTE height;
    BYTE color_count;
    BYTE reserved;
    WORD planes;
    WORD bit_count;
    DWORD bytes_in_resource;
    // The link to the picture itself: the RT_ICON resource with this number holds the image that
    // the entry describes.
    WORD id;
};
struct GroupIconHeader {
    WORD reserved;
    WORD type;
    WORD count;
};
#pragma pack(pop)

// Returns a copy of the raw bytes, so the result stays valid after the module is freed. The length
// is passed explicitly because the data may contain zero bytes. A missing resource gives an empty
// string, which the callers notice by its size or content.
std::string Resource(HMODULE module, const wchar_t* name, const wchar_t* type) {
    HRSRC found = FindResourceW(module, name, type);
    if (found == nullptr) return {};
    HGLOBAL loaded = LoadResource(module, found);
    const void* bytes = loaded == nullptr ? nullptr : LockResource(loaded);
    if (bytes == nullptr) return {};
    return std::string(static_cast<const char*>(bytes), SizeofResource(module, found));
}

uint32_t BigEndian32(const std::string& bytes, size_t offset) {
    // The caller makes sure that four bytes follow `offset`. The cast to unsigned char keeps bytes
    // from 0x80 up from being sign-extended over the higher ones. The bytes 00 00 01 00 give 256.
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[offset + i]);
    return value;
}

// The side and the bits per pixel of one icon image, as stored (bitmap or PNG).
std::pair<int, int> ImageFormat(const std::string& image) {
    // The 26 bytes reach just to the last field read here. In a PNG the 8-byte signature and the 8
    // bytes of chunk length and name come first, so the width is at 16, the height at 20, the bit
    // depth at 24 and the colour type at 25.
    if (image.size() >= 26 && image.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) {
        const int side = static_cast<int>(BigEndian32(image, 16));
        const int bit_depth = static_cast<unsigned char>(image[24]);
        const int colour_type = static_cast<unsigned char>(image[25]);
        // Colour type 6 is RGBA.
        return {side, colour_type == 6 ? bit_depth * 4 : 0};
    }
    if (image.size() >= sizeof(BITMAPINFOHEADER)) {
        BITMAPINFOHEADER header;
        std::memcpy(&header, image.data(), sizeof(header));
        // An icon's bitmap begins directly with this header, without a file header. The side is
        // taken from the width because the height in an icon counts the colour image and the mask
        // together, for example 64 for a side of 32.
        return {header.biWidth, header.biBitCount};
    }
    // Neither format fits, which includes the empty string for a missing image. No entry has a
    // side of 0, so the comparison in TestIcon fails.
    return {0, 0};
}

void TestIcon(TestReport& report, HMODULE module) {
    const std::string group = Resource(module, MAKEINTRESOURCEW(101), RT_GROUP_ICON);
    report.Expect(group.size() >= sizeof(GroupIconHeader), "icon group 101 exists");
    // Too short for a header, so there is nothing to copy; the check above has already recorded
    // the failure.
    if (group.size() < sizeof(GroupIconHeader)) return;
    GroupIconHeader header;
    std::memcpy(&header, group.data(), sizeof(header));
    std::set<int> sides;
    // Starts as false for a group without entries, which would otherwise pass because no entry
    // contradicts it.
    bool all_32_bits = header.count > 0;
    for (int i = 0; i < header.count; ++i) {
        const size_t offset = sizeof(header) + i * sizeof(GroupIconEntry);
        // The count comes from the resource itself, so each entry is measured against the bytes
        // really present before it is copied.
        if (offset + sizeof(GroupIconEntry) > group.size()) break;
        GroupIconEntry entry;
        std::memcpy(&entry, group.data() + offset, sizeof(entry));
        // The width is a single byte and cannot hold 256, so the format writes 0 for that size.
        const int side = entry.width == 0 ? 256 : entry.width;
        sides.insert(side);
        all_32_bits = all_32_bits && entry.bit_count == 32;
        const std::string image = Resource(module, MAKEINTRESOURCEW(entry.id), RT_ICON);
        const auto [stored_side, stored_bits] = ImageFormat(image);
        // The system itself must be able to make an icon of that size from the image.
        HICON icon = CreateIconFromResourceEx(
            reinterpret_cast<BYTE*>(const_cast<char*>(image.data())),
            static_cast<DWORD>(image.size()), TRUE, 0x00030000, side, side, LR_DEFAULTCOLOR);
        // Both structures start as zeros: if no icon can be made, bmWidth stays 0 and the
        // comparison below fails.
        ICONINFO info{};
        BITMAP bitmap{};
        if (icon != nullptr && GetIconInfo(icon, &info)) {
            // A monochrome icon has no colour bitmap, so its mask supplies the width.
            GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof(bitmap),
                       &bitmap);
            // GetIconInfo creates these bitmaps for the caller, and DestroyIcon does not release
            // them.
            if (info.hbmColor) DeleteObject(info.hbmColor);
            if (info.hbmMask) DeleteObject(info.hbmMask);
        }
        if (icon != nullptr) DestroyIcon(icon);
        // Three sources have to agree on the side: the group entry, the header of the stored image
        // and the icon that the system made from it.
        const bool matches = stored_side == side && stored_bits == 32 && bitmap.bmWidth == side;
        report.Expect(matches, "icon image of " + std::to_string(side) + " pixels, 32 bits",
                      "stored " + std::to_string(stored_side) + " px, " +
                          std::to_string(stored_bits) + " bits; made " +
                          std::to_string(bitmap.bmWidth) + " px");
    }
    // The set ignores duplicates and order; the count of 7 then rules out a size that is listed
    // twice.
    report.Expect(sides == std::set<int>{16, 24, 32, 48, 64, 128, 256} && header.count == 7,
                  "icon group 101 holds 16, 24, 32, 48, 64, 128 and 256 pixels");
    report.Expect(all_32_bits, "every icon group entry is 32 bits per pixel");
}

void TestManifest(TestReport& report, HMODULE module) {
    const std::string manifest = Resource(module, MAKEINTRESOURCEW(1), RT_MANIFEST);
    // These are compared as plain text, not as parsed XML, so another spacing or attribute order
    // in the manifest would fail even with the same meaning.
    const std::vector<std::string> parts = {
        "<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>",
        ">PerMonitorV2</dpiAwareness>",
        "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>",
    };
    for (const std::string& part : parts) {
        report.Expect(manifest.find(part) != std::string::npos, "manifest has " + part);
    }
}

std::wstring VersionText(const std::vector<char>& block, const std::wstring& translation,
                         const wchar_t* name) {
    void* value = nullptr;
    UINT length = 0;
    // Gives a path such as \StringFileInfo\040904b0\FileVersion, where the middle part is the
    // language and code page of the string table.
    const std::wstring path = L"\\StringFileInfo\\" + translation + L"\\" + name;
    if (!VerQueryValueW(block.data(), path.c_str(), &value, &length) || length == 0) return {};
    // The query returns a pointer into `block`; the copy frees the result from the lifetime of
    // that buffer.
    return std::wstring(static_cast<const wchar_t*>(value));
}

void TestVersion(TestReport& report, const std::wstring& program) {
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &handle);
    std::vector<char> block(size);
    // A size of 0 means that there is no version block, and the second call is then not made.
    const bool read = size > 0 && GetFileVersionInfoW(program.c_str(), 0, size, block.data());
    report.Expect(read, "the version block exists");
    if (!read) return;

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length);
    // MAKELONG takes the low word first, so MAKELONG(1, 0) is high word 0 and low word 1. The MS
    // half reads as 0.1 and the LS half as 0.1, together 0.1.0.1.
    report.Expect(fixed != nullptr && fixed->dwFileVersionMS == MAKELONG(1, 0) &&
                      fixed->dwFileVersionLS == MAKELONG(1, 0) &&
                      fixed->dwProductVersionMS == MAKELONG(1, 0) &&
                      fixed->dwProductVersionLS == MAKELONG(1, 0),
                  "file and product version 0.1.0.1");

    struct Translation {
        WORD language;
        WORD code_page;
    };
    Translation* translations = nullptr;
    VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                   reinterpret_cast<void**>(&translations), &length);
    report.Expect(translations != nullptr && length >= sizeof(Translation),
                  "the version block names its language");
    // Without a language pair the path to the texts cannot be built, so the function ends after
    // recording the failure.
    if (translations == nullptr || length < sizeof(Translation)) return;
    // Two words of four hex digits each and the terminating null make nine characters. The first
    // pair in the list is the one used.
    wchar_t key[9];
    swprintf(key, 9, L"%04x%04x", translations->language, translations->code_page);

    const std::vector<std::pair<const wchar_t*, std::wstring>> texts = {
        {L"FileVersion", L"0.1.0+1"},
        {L"ProductVersion", L"0.1.0+1"},
        {L"CompanyName", L"Tavrin"},
        {L"ProductName", L"Wendmark"},
        {L"FileDescription", L"Wendmark"},
        {L"InternalName", L"wendmark"},
        {L"OriginalFilename", L"wendmark.exe"},
    };
    // A missing text comes back empty from VersionText and so fails like a wrong one, since none
    // of the expected texts is empty.
    for (const auto& [name, expected] : texts) {
        const std::wstring value = VersionText(block, key, name);
        std::string narrow_name;
        // The names are plain ASCII, so cutting each character to one byte loses nothing.
        for (const wchar_t* c = name; *c != 0; ++c) narrow_name += static_cast<char>(*c);
        report.Expect(value == expected, "version text " + narrow_name);
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    TestReport report;
    if (argc != 2) {
        report.Expect(false, "usage: resources_tests PROGRAM.exe");
        return report.Finish();
    }
    // Maps the program as data, so none of its code runs while its resources are read.
    HMODULE module =
        LoadLibraryExW(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    report.Expect(module != nullptr, "the program loads as a resource file");
    if (module != nullptr) {
        TestIcon(report, module);
        TestManifest(report, module);
        // The two tests work on copies from Resource, so nothing refers to the module any more at
        // this point.
        FreeLibrary(module);
    }
    // Works from the path, not from the module, so it runs and reports even when loading has
    // failed.
    TestVersion(report, argv[1]);
    return report.Finish();
}
