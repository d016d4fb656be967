#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "exif/ifd_container.h"
#include "exif/ifd_value.h"

namespace codec {

// One image file directory: tag numbers (0 to 65535) to values in insertion order, and the
// sub-directories ("exif", "gps", "interop") by name. A value type: copying clones every
// value and sub-directory.
class IfdDirectory {
  public:
    struct Entry {
        uint16_t tag;
        std::unique_ptr<IfdValue> value;
    };

    static constexpr int kOrientationTag = 274;

    IfdDirectory() = default;
    IfdDirectory(const IfdDirectory& other) { copy(other); }
    IfdDirectory(IfdDirectory&&) noexcept = default;
    IfdDirectory& operator=(const IfdDirectory& other);
    IfdDirectory& operator=(IfdDirectory&&) noexcept = default;

    static IfdDirectory from(const IfdDirectory& other) { return IfdDirectory(other); }
    IfdDirectory clone() const { return IfdDirectory(*this); }

    // Stores a clone of each of other's values under its tag (an existing tag keeps its
    // place), then a clone of each of other's sub-directories under its name.
    void copy(const IfdDirectory& other);

    // The value of a tag, or null when the directory lacks it or the tag is outside 0..65535.
    const IfdValue* operator[](int tag) const;
    IfdValue* operator[](int tag);
    // The value of the tag of that name in exifTagNumbers ("Orientation", "ImageHeight"), or
    // null for names the table lacks.
    const IfdValue* operator[](std::string_view name) const;
    IfdValue* operator[](std::string_view name);
    const IfdValue* operator[](const char* name) const { return (*this)[std::string_view(name)]; }
    IfdValue* operator[](const char* name) { return (*this)[std::string_view(name)]; }

    // Stores `value` under `tag`: an existing tag keeps its place, a new one goes to the end.
    void set(uint16_t tag, std::unique_ptr<IfdValue> value);
    template <typename V>
    requires std::is_base_of_v<IfdValue, std::decay_t<V>>
    void set(uint16_t tag, V&& value) {
        set(tag, std::make_unique<std::decay_t<V>>(std::forward<V>(value)));
    }
    // Removes the tag; the other entries keep their order.
    void remove(int tag);
    bool containsKey(int tag) const { return (*this)[tag] != nullptr; }

    std::vector<uint16_t> keys() const;
    const std::vector<Entry>& entries() const { return entries_; }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    // Tag 274 as an integer (its first element), or absent when the tag is missing or its
    // value has no elements.
    std::optional<int64_t> orientation() const;
    // Only absent can be set: it removes tag 274.
    void setOrientation(std::nullopt_t) { remove(kOrientationTag); }

    IfdContainer sub;

  private:
    std::vector<Entry> entries_;
    std::unordered_map<uint16_t, size_t> index_;  // tag -> position in entries_
};

}  // namespace codec
