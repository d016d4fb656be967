#include "formats/jpeg/jpeg_image.h"

#include <stdexcept>

#include "exif/exif_data.h"
#include "formats/jpeg/jpeg_color.h"
#include "formats/jpeg/jpeg_data.h"
#include "image/exif_orientation.h"
#include "image/icc_profile.h"
#include "util/image_exception.h"

namespace codec {

JpegImageWriter::JpegImageWriter(JpegData& data)
    : data_(data), width_(data.frame->samplesPerLine), height_(data.frame->scanLines) {
    const int64_t orientation = exifOrientation(data.exif).value_or(0);
    const OrientedSize size = orientedSize(width_, height_, orientation);
    // Every pixel is written (writeRows covers all rows, and every image the decoder returns has
    // had all of them written), so the storage needs no zero-fill.
    image = Image(size.width, size.height, {.uninitialised = true});
    // The pixels are turned upright here, so the copy of the EXIF data loses the orientation
    // (and a thumbnail that shows them the old way).
    ExifData exif = data.exif;
    exifTurnedUpright(exif, orientation);
    image.setExif(std::move(exif));
    if (auto profile = data.iccProfile()) {
        image.setIccp(IccProfile("ICC_PROFILE", IccProfileCompression::none, std::move(*profile)));
    }
    out_ = image.buffer().data();
    // Seen through the inverse orientation, the upright output is the frame as stored: source
    // pixel (x, y) goes to start + x * xStep + y * yStep.
    const OrientedSteps steps =
        orientedSteps(size.width, size.height, static_cast<ptrdiff_t>(image.rowStride()), 3,
                      inverseOrientation(orientation));
    start_ = steps.base;
    xStep_ = steps.colStep;
    yStep_ = steps.rowStep;
}

void JpegImageWriter::writeRows(int firstRow, int endRow) {
    const auto& planes = data_.components;
    enum class Rule { grey, ycc, rgb, cmyk, ycck } rule;
    switch (planes.size()) {
        case 1:
            rule = Rule::grey;
            break;
        case 3:
            rule = !data_.adobe || data_.adobe->transformCode == 1 ? Rule::ycc : Rule::rgb;
            break;
        case 4:
            if (!data_.adobe) throw ImageException("Unsupported color mode (4 components)");
            rule = data_.adobe->transformCode == 0 ? Rule::cmyk : Rule::ycck;
            break;
        default:
            throw ImageException("Unsupported color mode");
    }
    // Every line and sample the rows read must lie inside the planes.
    for (const auto& plane : planes) {
        const int lastLine = (endRow - 1) >> plane.vShift;
        if ((firstRow >> plane.vShift) < plane.firstLine ||
            lastLine >= plane.firstLine + plane.lineCount ||
            int64_t{(width_ - 1) >> plane.hShift} >= plane.stride) {
            throw std::out_of_range("JPEG component plane is smaller than the frame");
        }
    }
    if (rule == Rule::ycc) {
        // The planes' lines are new in every call (streaming reuses its band buffers).
        for (int i = 0; i < 3; ++i) {
            replicatedSource_[i] = nullptr;
            if (planes[i].hShift != 0) replicated_[i].resize(static_cast<size_t>(width_));
        }
        scratch_.resize(static_cast<size_t>(width_ + 1) / 2);
        if (xStep_ != 3) rgb_.resize(static_cast<size_t>(width_) * 3);
    }
    JpegColorRow row{};
    row.out = out_;
    row.xStep = xStep_;
    row.width = width_;
    for (size_t i = 0; i < planes.size(); ++i) row.shifts[i] = planes[i].hShift;
    for (int y = firstRow; y < endRow; ++y) {
        for (size_t i = 0; i < planes.size(); ++i) {
            row.lines[i] = planes[i].line(y >> planes[i].vShift);
        }
        row.start = start_ + int64_t{y} * yStep_;
        switch (rule) {
            case Rule::grey:
                jpegGreyRow(row);
                break;
            case Rule::ycc:
                writeYccRow(row);
                break;
            case Rule::rgb:
                jpegRgbRow(row);
                break;
            case Rule::cmyk:
                jpegCmykRow(row, false);
                break;
            case Rule::ycck:
                jpegCmykRow(row, true);
                break;
        }
    }
}

void JpegImageWriter::writeYccRow(const JpegColorRow& row) {
    uint8_t* rgb = row.xStep == 3 ? row.out + row.start : rgb_.data();
    if (row.shifts[0] == 0 && row.shifts[1] == 1 && row.shifts[2] == 1) {
        // Chroma at half width (4:2:2, 4:2:0) is widened within the conversion.
        jpegYccHalfRow(row.lines[0], row.lines[1], row.lines[2], rgb, width_);
    } else {
        const uint8_t* lines[3];
        for (int i = 0; i < 3; ++i) {
            lines[i] = row.lines[i];
            if (row.shifts[i] == 0) continue;
            uint8_t* line = replicated_[i].data();
            if (replicatedSource_[i] != row.lines[i]) {
                jpegReplicateRow(row.lines[i], line, width_, row.shifts[i], scratch_.data());
                replicatedSource_[i] = row.lines[i];
            }
            lines[i] = line;
        }
        jpegYccRow(lines[0], lines[1], lines[2], rgb, width_);
    }
    if (row.xStep == 3) return;
    int64_t p = row.start;
    for (int x = 0; x < width_; ++x, p += row.xStep) {
        row.out[p] = rgb_[3 * static_cast<size_t>(x)];
        row.out[p + 1] = rgb_[3 * static_cast<size_t>(x) + 1];
        row.out[p + 2] = rgb_[3 * static_cast<size_t>(x) + 2];
    }
}

}  // namespace codec
