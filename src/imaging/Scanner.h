// Scanning: the source list and the scan itself behind a small interface, so that the
// page editor does not depend on a scanner library and tests can stand in for one. The
// program's scanner is SaneScanner (local devices only).
#pragma once

#include "platform/Types.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class CLeadBitmap;

enum class ScanStatus {
    Good,
    NoDevice, // no scanner, or the scanner library did not start
    NoMemory, // also a picture beyond the imaging limits
    DeviceBusy,
    OpenFailed,
    Cancelled, // the user cancelled the source list or the scan
    Failed,    // every other failure
};

class IScanner {
  public:
    virtual ~IScanner() = default;
    // Lets the user choose the source.
    virtual ScanStatus SelectSource() = 0;
    // Scans one picture from the chosen source into the bitmap.
    virtual ScanStatus Acquire(CLeadBitmap& bitmap) = 0;
};

// The string id of a status's message; 0 for Good and Cancelled, which show nothing.
UINT ScanStatusMessageId(ScanStatus status);

// What a scanner delivers: one frame's pixels, rows of bytesPerLine bytes.
struct ScanFrame {
    enum class Format { Gray, Rgb };
    Format format = Format::Gray;
    int width = 0;
    int height = 0;
    int depth = 8; // bits per sample: 1, 8 or 16
    int bytesPerLine = 0;
};
// Whether a frame of that size can be held (checked before anything is allocated).
bool ScanFrameFits(const ScanFrame& frame);
// The frame's pixels as a bitmap: 1-bit data (a set bit is black) as a 1-bit picture,
// grey as 8-bit grey, colour as 24-bit; 16-bit samples, in the machine's byte order,
// keep their high-order byte.
ScanStatus ScanFrameToBitmap(const ScanFrame& frame, const QByteArray& data, CLeadBitmap& bitmap);

// The scanner of SANE's local devices. The chooser picks one of the device names (with
// their descriptions) and gives its index, or -1 to cancel.
using ScanSourceChooser = std::function<int(const QStringList& names, const QStringList& descriptions)>;
std::unique_ptr<IScanner> CreateSaneScanner(ScanSourceChooser chooser);
