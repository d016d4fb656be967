#pragma once

#include "util/bit_reader.h"

namespace codec {

// The order of the bits inside each byte of the stream: most significant first, or least
// significant first (bilevel TIFF strips with FillOrder 2), which reads as if every byte were
// reversed.
enum class ByteBitOrder { msbFirst, lsbFirst };

// Bits most significant first through the window; `Order` says how each byte holds them.
template <ByteBitOrder Order>
using BasicMsbBitReader = BitReader<true, Order == ByteBitOrder::lsbFirst>;

// Bits most significant first in each byte (the order of TIFF fax streams).
using MsbBitReader = BasicMsbBitReader<ByteBitOrder::msbFirst>;

}  // namespace codec
