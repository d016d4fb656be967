#pragma once

namespace codec {

class Image;

// Bytes per pixel when the image's pixels fill whole bytes with no gap at the row ends, which
// lets the transforms move raw bytes; 0 otherwise and for an image without pixel data. A
// palette image's storage has one index channel.
int bytesPerPixel(const Image& image);

}  // namespace codec
