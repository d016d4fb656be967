// Where the file dialogs open: a size that shows a folder's columns whole, kept within the
// screen, centred on the program's window.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace engine {

// Room for the places list beside name, size, type and date columns that stand whole.
inline constexpr QSize kFileDialogSize{960, 600};

struct DialogPlacement {
    // The top-left corner of the dialog's frame, and the size inside the frame.
    QPoint framePosition;
    QSize size;

    friend bool operator==(const DialogPlacement&, const DialogPlacement&) = default;
};

// `wanted` cut to what `available` holds with `frame` around it, the frame centred on `owner`
// (the owner's frame) and moved inside `available` where it would reach past it.
DialogPlacement placeDialog(const QRect& owner, const QRect& available, QSize wanted,
                            const QMargins& frame);

}  // namespace engine
