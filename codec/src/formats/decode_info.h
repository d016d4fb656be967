#pragma once

namespace codec {

// The header summary that a decoder's startDecode returns; each format has its own kind.
class DecodeInfo {
  public:
    virtual ~DecodeInfo() = default;
};

}  // namespace codec
