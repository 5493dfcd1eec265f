// Scan statuses to messages, and a scanner's frame into a kit bitmap.
#include "imaging/Scanner.h"

#include "imaging/LeadBitmap.h"

#include <QImage>
#include <cstring>

namespace {

// The scanner messages of the string table.
constexpr UINT kNoDeviceId = 20;
constexpr UINT kNoMemoryId = 21;
constexpr UINT kBusyId = 22;
constexpr UINT kOpenFailedId = 23;
constexpr UINT kFailedId = 24;

} // namespace

// The switch has no default, so compilers that check enum switches can point out a status added
// later. Failed, and a value outside the enum, end at the general message.
UINT ScanStatusMessageId(ScanStatus status)
{
    switch (status) {
    case ScanStatus::Good:
    case ScanStatus::Cancelled:
        return 0;
    case ScanStatus::NoDevice:
        return kNoDeviceId;
    case ScanStatus::NoMemory:
        return kNoMemoryId;
    case ScanStatus::DeviceBusy:
        return kBusyId;
    case ScanStatus::OpenFailed:
        return kOpenFailedId;
    case ScanStatus::Failed:
        break;
    }
    return kFailedId;
}

// Zero and negative sides are refused too. The product is taken in 64 bits because two int sides
// can overflow: 50000 by 50000 is 2,500,000,000. Depth and bytesPerLine are not looked at here.
bool ScanFrameFits(const ScanFrame& frame)
{
    return frame.width > 0 && frame.height > 0 && frame.width <= CLeadBitmap::kMaxDimension &&
           frame.height <= CLeadBitmap::kMaxDimension &&
           qint64(frame.width) * frame.height <= CLeadBitmap::kMaxPixels;
}

// Everything is checked before the first pixel is read, then one of three paths builds a QImage
// for 1-bit, grey or colour data. A layout that cannot be read gives Failed. A size beyond the
// limits, or an image that cannot be created or stored, gives NoMemory.
ScanStatus ScanFrameToBitmap(const ScanFrame& frame, const QByteArray& data, CLeadBitmap& bitmap)
{
    if (!ScanFrameFits(frame))
        return ScanStatus::NoMemory;
    const int samples = frame.format == ScanFrame::Format::Rgb ? 3 : 1;
    if (frame.depth != 1 && frame.depth != 8 && frame.depth != 16)
        return ScanStatus::Failed;
    // One bit per sample is accepted for grey frames only.
    if (frame.depth == 1 && samples != 1)
        return ScanStatus::Failed;
    const qint64 rowBits = qint64(frame.width) * samples * frame.depth;
    // Rows may be longer than their pixels need but not shorter: 10 one-bit pixels need (10 + 7) /
    // 8 = 2 bytes. The data must hold all the rows, which keeps the row pointers below inside it;
    // surplus bytes are ignored.
    if (frame.bytesPerLine < (rowBits + 7) / 8 || qint64(frame.bytesPerLine) * frame.height > data.size())
        return ScanStatus::Failed;

    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    if (frame.depth == 1) {
        // Format_Mono puts the leftmost pixel in the highest bit, as SANE does, so rows can be
        // copied without moving bits.
        QImage image(frame.width, frame.height, QImage::Format_Mono);
        if (image.isNull())
            return ScanStatus::NoMemory;
        // In scanner data a set bit is black: index 1 is black here.
        image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        // Only the bytes that hold pixels are copied, row by row, because the scanner's row length
        // and QImage's 32-bit aligned one can differ.
        const int rowBytes = (frame.width + 7) / 8;
        for (int y = 0; y < frame.height; ++y)
            std::memcpy(image.scanLine(y), bytes + qint64(y) * frame.bytesPerLine, std::size_t(rowBytes));
        return bitmap.FromImage(image.convertToFormat(QImage::Format_Indexed8), 1) == CLeadBitmap::kSuccess
                   ? ScanStatus::Good
                   : ScanStatus::NoMemory;
    }
    // A 16-bit sample is in the machine's byte order (as SANE sends it); its high byte is
    // the grey or colour level kept.
    const int step = frame.depth / 8;
    // Takes the address of a sample, not its value, because step decides how many bytes belong to
    // it. For 16 bits, 0x12FF becomes 0x12: the low byte is dropped, not rounded.
    auto level = [step](const uchar* sample) -> uchar {
        if (step == 1)
            return *sample;
        quint16 value = 0;
        // memcpy, because row padding can leave a 16-bit sample at an odd address.
        std::memcpy(&value, sample, sizeof value);
        return static_cast<uchar>(value >> 8);
    };
    if (samples == 1) {
        QImage image(frame.width, frame.height, QImage::Format_Indexed8);
        if (image.isNull())
            return ScanStatus::NoMemory;
        // Entry i is grey level i, so the levels can be written directly as pixel indexes.
        QList<QRgb> grey;
        for (int i = 0; i < 256; ++i)
            grey.append(qRgb(i, i, i));
        image.setColorTable(grey);
        for (int y = 0; y < frame.height; ++y) {
            const uchar* row = bytes + qint64(y) * frame.bytesPerLine;
            uchar* out = image.scanLine(y);
            for (int x = 0; x < frame.width; ++x)
                out[x] = level(row + qint64(x) * step);
        }
        return bitmap.FromImage(std::move(image), 8) == CLeadBitmap::kSuccess ? ScanStatus::Good
                                                                              : ScanStatus::NoMemory;
    }
    QImage image(frame.width, frame.height, QImage::Format_RGB32);
    if (image.isNull())
        return ScanStatus::NoMemory;
    for (int y = 0; y < frame.height; ++y) {
        const uchar* row = bytes + qint64(y) * frame.bytesPerLine;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < frame.width; ++x) {
            // A pixel is three samples of step bytes. Pixel 2 starts at byte 6 with 8-bit samples,
            // and at byte 12 with 16-bit ones, where green follows at 14 and blue at 16.
            const uchar* p = row + qint64(x) * 3 * step;
            out[x] = qRgb(level(p), level(p + step), level(p + 2 * step));
        }
    }
    return bitmap.FromImage(std::move(image), 24) == CLeadBitmap::kSuccess ? ScanStatus::Good
                                                                           : ScanStatus::NoMemory;
}
