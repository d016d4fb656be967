#include "file_dialog_placement.h"

#include <algorithm>

namespace engine {

namespace {

// The start of a span of `length` centred on `centre`, moved into [low, low + room) as far as
// it fits.
int centredStart(int centre, int length, int low, int room) {
    const int start = centre - length / 2;
    return std::max(low, std::min(start, low + room - length));
}

}  // namespace

DialogPlacement placeDialog(const QRect& owner, const QRect& available, QSize wanted,
                            const QMargins& frame) {
    const int extraWidth = frame.left() + frame.right();
    const int extraHeight = frame.top() + frame.bottom();
    const QSize size(std::max(1, std::min(wanted.width(), available.width() - extraWidth)),
                     std::max(1, std::min(wanted.height(), available.height() - extraHeight)));
    const QPoint centre = owner.center();
    return {
        {centredStart(centre.x(), size.width() + extraWidth, available.left(), available.width()),
         centredStart(centre.y(), size.height() + extraHeight, available.top(),
                      available.height())},
        size};
}

}  // namespace engine
