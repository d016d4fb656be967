#pragma once

namespace codec {

// Walks the channel values of a colour or pixel: index starts at -1; moveNext() steps and
// answers whether a channel is there; current() is that channel's value. Refers to the colour,
// which must outlive it.
template <typename C>
class ChannelIterator {
  public:
    explicit ChannelIterator(const C& color) : color_(&color) {}
    bool moveNext() { return ++index_ < color_->length(); }
    double current() const { return (*color_)[index_]; }
    int index() const { return index_; }

  private:
    const C* color_;
    int index_ = -1;
};

}  // namespace codec
