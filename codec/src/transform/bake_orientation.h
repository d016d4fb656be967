#pragma once

namespace codec {

class Image;

// A new upright image (all frames) from one that carries an EXIF orientation (tag 274 of
// "ifd0"). Unless the orientation was absent or 1, the copy's "ifd0" loses tag 274; a value
// outside 2..8 leaves the pixels as they are. The source is not modified.
Image bakeOrientation(const Image& image);

}  // namespace codec
