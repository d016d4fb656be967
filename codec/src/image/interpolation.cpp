/*
 * Turns an interpolation kernel into its qualified name; the final return serves average and also
 * any value outside the four enumerators.
 */
#include "image/interpolation.h"

namespace codec {

std::string toString(Interpolation i) {
    switch (i) {
        case Interpolation::nearest:
            return "Interpolation.nearest";
        case Interpolation::linear:
            return "Interpolation.linear";
        case Interpolation::cubic:
            return "Interpolation.cubic";
        case Interpolation::average:
            break;
    }
    return "Interpolation.average";
}

}  // namespace codec
