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
    image = Image(size.width, size.height);
    // The pixels are turned upright here, so the copy of the EXIF data loses the orientation.
    ExifData exif = data.exif;
    removeExifOrientation(exif);
    image.setExif(std::move(exif));
    if (auto profile = data.iccProfile()) {
        image.setIccp(IccProfile("ICC_PROFILE", IccProfileCompression::none, std::move(*profile)));
    }
    out_ = image.buffer().data();
    const auto stride = static_cast<int64_t>(image.rowStride());
    const int64_t w1 = width_ - 1;
    const int64_t h1 = height_ - 1;
    switch (orientation) {
        case 2:
            start_ = 3 * w1, xStep_ = -3, yStep_ = stride;
            break;
        case 3:
            start_ = stride * h1 + 3 * w1, xStep_ = -3, yStep_ = -stride;
            break;
        case 4:
            start_ = stride * h1, xStep_ = 3, yStep_ = -stride;
            break;
        case 5:
            start_ = 0, xStep_ = stride, yStep_ = 3;
            break;
        case 6:
            start_ = 3 * h1, xStep_ = stride, yStep_ = -3;
            break;
        case 7:
            start_ = stride * w1 + 3 * h1, xStep_ = -stride, yStep_ = -3;
            break;
        case 8:
            start_ = stride * w1, xStep_ = -stride, yStep_ = 3;
            break;
        default:
            start_ = 0, xStep_ = 3, yStep_ = stride;
            break;
    }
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
                jpegYCbCrRow(row);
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

}  // namespace codec
