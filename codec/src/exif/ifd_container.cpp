/*
 * Keeps named directories in a vector and finds them by linear search, so the order of insertion
 * is preserved. Each directory is held through a unique_ptr, which makes copies explicit and deep
 * while moves only hand over the pointers.
 */
#include "exif/ifd_container.h"

#include "exif/ifd_directory.h"

namespace codec {

// These are defined here because the header only forward-declares IfdDirectory, and destroying a
// unique_ptr needs the complete type.
IfdContainer::IfdContainer() = default;
IfdContainer::IfdContainer(IfdContainer&& other) noexcept = default;
IfdContainer& IfdContainer::operator=(IfdContainer&& other) noexcept = default;
IfdContainer::~IfdContainer() = default;

IfdContainer::IfdContainer(const IfdContainer& other) {
    directories_.reserve(other.directories_.size());
    for (const Entry& e : other.directories_) {
        directories_.push_back({e.name, std::make_unique<IfdDirectory>(*e.directory)});
    }
}

IfdContainer& IfdContainer::operator=(const IfdContainer& other) {
    // The copy is complete before the move assignment, so a copy that throws leaves this container
    // unchanged.
    if (this != &other) *this = IfdContainer(other);
    return *this;
}

IfdDirectory& IfdContainer::operator[](const std::string& name) {
    if (IfdDirectory* d = find(name)) return *d;
    directories_.push_back({name, std::make_unique<IfdDirectory>()});
    // The reference survives later insertions, since growing the vector moves the pointers and not
    // the directories.
    return *directories_.back().directory;
}

const IfdDirectory* IfdContainer::find(const std::string& name) const {
    for (const Entry& e : directories_) {
        if (e.name == name) return e.directory.get();
    }
    return nullptr;
}

IfdDirectory* IfdContainer::find(const std::string& name) {
    return const_cast<IfdDirectory*>(std::as_const(*this).find(name));
}

void IfdContainer::set(const std::string& name, IfdDirectory directory) {
    (*this)[name] = std::move(directory);
}

void IfdContainer::remove(const std::string& name) {
    std::erase_if(directories_, [&](const Entry& e) { return e.name == name; });
}

std::vector<std::string> IfdContainer::keys() const {
    std::vector<std::string> names;
    names.reserve(directories_.size());
    for (const Entry& e : directories_) names.push_back(e.name);
    return names;
}

bool IfdContainer::isEmpty() const {
    for (const Entry& e : directories_) {
        // A directory whose sub-directories are all empty counts as empty too.
        if (!e.directory->empty() || !e.directory->sub.isEmpty()) return false;
    }
    return true;
}

}  // namespace codec
