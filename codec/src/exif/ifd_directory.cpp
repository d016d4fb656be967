/*
 * Stores values in a vector that carries the order, next to a hash index from tag to vector
 * position. Every change goes through set or remove, which keep the two in step; lookups by name
 * first turn the name into a tag number.
 */
#include "exif/ifd_directory.h"

#include "exif/exif_tag.h"

namespace codec {

IfdDirectory& IfdDirectory::operator=(const IfdDirectory& other) {
    // Builds the full copy first, so a failing clone leaves this directory as it was.
    if (this != &other) *this = IfdDirectory(other);
    return *this;
}

void IfdDirectory::copy(const IfdDirectory& other) {
    for (const Entry& e : other.entries_) set(e.tag, e.value->clone());
    for (const IfdContainer::Entry& e : other.sub.directories()) {
        sub.set(e.name, e.directory->clone());
    }
}

const IfdValue* IfdDirectory::operator[](int tag) const {
    // Without this test the cast would wrap: 65810 would find tag 274.
    if (tag < 0 || tag > 65535) return nullptr;
    const auto it = index_.find(static_cast<uint16_t>(tag));
    return it == index_.end() ? nullptr : entries_[it->second].value.get();
}

IfdValue* IfdDirectory::operator[](int tag) {
    return const_cast<IfdValue*>(std::as_const(*this)[tag]);
}

const IfdValue* IfdDirectory::operator[](std::string_view name) const {
    const auto tag = exifTagNumber(name);
    return tag ? (*this)[static_cast<int>(*tag)] : nullptr;
}

IfdValue* IfdDirectory::operator[](std::string_view name) {
    return const_cast<IfdValue*>(std::as_const(*this)[name]);
}

void IfdDirectory::set(uint16_t tag, std::unique_ptr<IfdValue> value) {
    if (!value) {
        // The map never holds an absent value.
        remove(tag);
        return;
    }
    // The position is that of the entry about to be appended; for a tag already present
    // try_emplace ignores it and returns the existing position.
    const auto [it, added] = index_.try_emplace(tag, entries_.size());
    if (added) {
        entries_.push_back({tag, std::move(value)});
    } else {
        entries_[it->second].value = std::move(value);
    }
}

void IfdDirectory::remove(int tag) {
    if (tag < 0 || tag > 65535) return;
    const auto it = index_.find(static_cast<uint16_t>(tag));
    if (it == index_.end()) return;
    const size_t position = it->second;
    index_.erase(it);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position));
    // Entries behind the gap have moved down by one: after removing position 1, the entry at 2 is
    // found at 1. This makes removal linear in the number of entries.
    for (auto& [t, p] : index_) {
        if (p > position) --p;
    }
}

std::vector<uint16_t> IfdDirectory::keys() const {
    std::vector<uint16_t> tags;
    tags.reserve(entries_.size());
    for (const Entry& e : entries_) tags.push_back(e.tag);
    return tags;
}

std::optional<int64_t> IfdDirectory::orientation() const {
    const IfdValue* value = (*this)[kOrientationTag];
    // A field without elements says nothing about orientation: treat it as missing.
    if (value == nullptr || value->length() == 0) return std::nullopt;
    // A type without an integer reading, such as undefined, gives 0 here rather than absent.
    return value->toInt();
}

}  // namespace codec
