#pragma once

#include <memory>
#include <string>
#include <vector>

namespace codec {

class IfdDirectory;

// A set of named EXIF directories in order of first insertion. A value type: copying copies
// every directory deeply.
class IfdContainer {
  public:
    struct Entry {
        std::string name;
        std::unique_ptr<IfdDirectory> directory;
    };

    IfdContainer();
    IfdContainer(const IfdContainer& other);
    IfdContainer(IfdContainer&& other) noexcept;
    IfdContainer& operator=(const IfdContainer& other);
    IfdContainer& operator=(IfdContainer&& other) noexcept;
    ~IfdContainer();

    // A clone of each of other's directories under the same names, in other's order.
    static IfdContainer from(const IfdContainer& other) { return IfdContainer(other); }

    // The directory of that name; a missing one is added empty at the end of the order.
    IfdDirectory& operator[](const std::string& name);
    // The directory of that name, or null; never creates one.
    const IfdDirectory* find(const std::string& name) const;
    IfdDirectory* find(const std::string& name);
    bool containsKey(const std::string& name) const { return find(name) != nullptr; }
    // Stores `directory` under `name`; an existing directory of that name keeps its place.
    void set(const std::string& name, IfdDirectory directory);
    // Removes the directory of that name, where there is one.
    void remove(const std::string& name);

    std::vector<std::string> keys() const;
    const std::vector<Entry>& directories() const { return directories_; }
    size_t size() const { return directories_.size(); }

    // True unless some directory, at any depth, holds an entry.
    bool isEmpty() const;

  private:
    std::vector<Entry> directories_;
};

}  // namespace codec
