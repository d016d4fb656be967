#pragma once

namespace codec {

// What the decoder keeps of an Adobe APP14 segment: 0 = no transform, 1 = YCbCr, 2 = YCCK.
struct JpegAdobe {
    int transformCode = 0;
};

}  // namespace codec
