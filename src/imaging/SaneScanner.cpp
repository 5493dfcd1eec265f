// The scanner of SANE's local devices: the source list from sane_get_devices, one frame
// read with sane_start / sane_read. SANE is started for each call and ended after it, so
// no device stays open between scans.
#include "imaging/LeadBitmap.h"
#include "imaging/Scanner.h"

#include <sane/sane.h>

#include <QByteArray>
#include <QLoggingCategory>
#include <vector>

namespace {

// The threshold is QtWarningMsg, so the warning that Acquire logs when a device does not open is
// shown by default, while debug and info messages in this category stay off until they are
// enabled.
Q_LOGGING_CATEGORY(lcScan, "lattica.scan", QtWarningMsg)

ScanStatus FromSane(SANE_Status status)
{
    // The codes with a ScanStatus of their own are listed. Others, such as a paper jam or an empty
    // feeder, share Failed. Acquire tests for success first and comes here with the codes that
    // ended the scan.
    switch (status) {
    case SANE_STATUS_GOOD:
    case SANE_STATUS_EOF:
        return ScanStatus::Good;
    case SANE_STATUS_NO_MEM:
        return ScanStatus::NoMemory;
    case SANE_STATUS_DEVICE_BUSY:
        return ScanStatus::DeviceBusy;
    case SANE_STATUS_CANCELLED:
        return ScanStatus::Cancelled;
    default:
        return ScanStatus::Failed;
    }
}

// SANE from sane_init to sane_exit.
class CSaneSession {
  public:
    // A failed sane_init is kept in m_status instead of being thrown, so each caller must ask
    // Started() before it makes another SANE call.
    CSaneSession()
    {
        SANE_Int version = 0;
        m_status = sane_init(&version, nullptr);
    }
    ~CSaneSession()
    {
        // sane_exit may only follow a successful sane_init, so a session that did not start ends
        // without it.
        if (m_status == SANE_STATUS_GOOD)
            sane_exit();
    }
    // A copy would call sane_exit a second time for one sane_init.
    CSaneSession(const CSaneSession&) = delete;
    CSaneSession& operator=(const CSaneSession&) = delete;
    bool Started() const { return m_status == SANE_STATUS_GOOD; }

  private:
    SANE_Status m_status;
};

// An open device, closed (its scan cancelled) when it goes.
class CSaneDevice {
  public:
    CSaneDevice() = default;
    ~CSaneDevice()
    {
        // The handle stays null until Open succeeds, so an early return after a failed open closes
        // nothing. SANE wants sane_cancel even after a frame was read to its end, and the same
        // call stops a scan left halfway by an error.
        if (m_handle) {
            sane_cancel(m_handle);
            sane_close(m_handle);
        }
    }
    CSaneDevice(const CSaneDevice&) = delete;
    CSaneDevice& operator=(const CSaneDevice&) = delete;
    // Call this once per object: a second open would overwrite m_handle and the first device would
    // never be closed.
    SANE_Status Open(const QByteArray& name) { return sane_open(name.constData(), &m_handle); }
    SANE_Handle Get() const { return m_handle; }

  private:
    SANE_Handle m_handle = nullptr;
};

// Between calls the scanner keeps just the chooser and the name of the chosen device. SelectSource
// stores that name, and Acquire opens the device anew by it in a session of its own. Acquire
// therefore answers NoDevice until a source was chosen once.
class CSaneScanner : public IScanner {
  public:
    explicit CSaneScanner(ScanSourceChooser chooser) : m_chooser(std::move(chooser)) {}

    // m_device is written as the last step, so a cancelled or failed selection leaves the earlier
    // choice in force.
    ScanStatus SelectSource() override
    {
        CSaneSession session;
        if (!session.Started())
            return ScanStatus::NoDevice;
        const SANE_Device** devices = nullptr;
        // Local devices only: no scanner on the network is asked.
        const SANE_Status status = sane_get_devices(&devices, SANE_TRUE);
        if (status == SANE_STATUS_NO_MEM)
            return ScanStatus::NoMemory;
        // The list ends with a null pointer, so a null first entry means that no device was found.
        if (status != SANE_STATUS_GOOD || !devices || !devices[0])
            return ScanStatus::NoDevice;
        // The device list belongs to SANE and is gone after sane_exit, so the strings are copied
        // into Qt strings while the session lives.
        QStringList names, descriptions;
        for (int i = 0; devices[i]; ++i) {
            names << QString::fromUtf8(devices[i]->name);
            // A missing vendor or model counts as empty. Trimming then removes the joining space:
            // no vendor and model "X" gives " X", shown as "X".
            descriptions << QStringLiteral("%1 %2")
                                .arg(QString::fromUtf8(devices[i]->vendor ? devices[i]->vendor : ""),
                                     QString::fromUtf8(devices[i]->model ? devices[i]->model : ""))
                                .trimmed();
        }
        // A chooser is asked even when there is a single device. Without one the first device is
        // taken, however many there are.
        const int chosen =
            names.size() == 1 && !m_chooser ? 0 : (m_chooser ? m_chooser(names, descriptions) : 0);
        // This covers the chooser's -1 and also guards the names[chosen] below against an index
        // past the end.
        if (chosen < 0 || chosen >= names.size())
            return ScanStatus::Cancelled;
        m_device = names[chosen].toUtf8();
        return ScanStatus::Good;
    }

    ScanStatus Acquire(CLeadBitmap& bitmap) override
    {
        CSaneSession session;
        if (!session.Started() || m_device.isEmpty())
            return ScanStatus::NoDevice;
        // Declared after the session so that it is destroyed before it: the device has to be
        // closed before sane_exit runs, on each of the returns below.
        CSaneDevice device;
        const SANE_Status opened = device.Open(m_device);
        if (opened != SANE_STATUS_GOOD) {
            qCWarning(lcScan) << "cannot open" << m_device << sane_strstatus(opened);
            if (opened == SANE_STATUS_NO_MEM)
                return ScanStatus::NoMemory;
            if (opened == SANE_STATUS_DEVICE_BUSY)
                return ScanStatus::DeviceBusy;
            return ScanStatus::OpenFailed;
        }
        // The order matters: SANE promises exact parameters only once sane_start has succeeded.
        // Before that they are an estimate.
        if (const SANE_Status started = sane_start(device.Get()); started != SANE_STATUS_GOOD)
            return FromSane(started);
        SANE_Parameters parameters{};
        if (const SANE_Status got = sane_get_parameters(device.Get(), &parameters); got != SANE_STATUS_GOOD)
            return FromSane(got);
        if (parameters.format != SANE_FRAME_GRAY && parameters.format != SANE_FRAME_RGB)
            return ScanStatus::Failed; // three-pass colour is not read
        ScanFrame frame;
        frame.format = parameters.format == SANE_FRAME_RGB ? ScanFrame::Format::Rgb : ScanFrame::Format::Gray;
        frame.width = parameters.pixels_per_line;
        frame.depth = parameters.depth;
        frame.bytesPerLine = parameters.bytes_per_line;
        // Lines not known in advance are counted from what arrives, up to the limits.
        const bool knownHeight = parameters.lines > 0;
        // The 1 is a placeholder that lets ScanFrameFits check the width while the height is
        // unknown. The real height is set after reading.
        frame.height = knownHeight ? parameters.lines : 1;
        // A positive width and bytesPerLine are needed further down, where both are used as
        // divisors.
        if (!ScanFrameFits(frame) || frame.bytesPerLine <= 0)
            return ScanStatus::NoMemory;
        // The most bytes accepted, in 64 bits. With a known height of 3300 lines of 7650 bytes it
        // is 25,245,000. With an unknown height it is as many lines as the pixel limit allows at
        // this width.
        const qint64 limit = knownHeight
                                 ? qint64(frame.bytesPerLine) * frame.height
                                 : qint64(frame.bytesPerLine) * (CLeadBitmap::kMaxPixels / frame.width);
        QByteArray data;
        try {
            if (knownHeight)
                data.reserve(limit);
        } catch (const std::bad_alloc&) {
            return ScanStatus::NoMemory;
        }
        std::vector<SANE_Byte> buffer(64 * 1024);
        for (;;) {
            // A read may deliver less than the buffer holds, so length, not the buffer size, says
            // how much to append.
            SANE_Int length = 0;
            const SANE_Status read =
                sane_read(device.Get(), buffer.data(), static_cast<SANE_Int>(buffer.size()), &length);
            if (read == SANE_STATUS_EOF)
                break;
            if (read != SANE_STATUS_GOOD)
                return FromSane(read);
            // Checked before appending, so data never grows past the limit even if the device
            // sends more than it announced.
            if (data.size() + length > limit)
                return ScanStatus::NoMemory;
            data.append(reinterpret_cast<const char*>(buffer.data()), length);
        }
        // Whole lines are counted: 1000 bytes at 300 per line give 3 lines, and the last 100 bytes
        // are not used.
        if (!knownHeight)
            frame.height = static_cast<int>(data.size() / frame.bytesPerLine);
        // The size is checked again in there, which matters for a height that was only now
        // counted.
        return ScanFrameToBitmap(frame, data, bitmap);
    }

  private:
    ScanSourceChooser m_chooser;
    QByteArray m_device;
};

} // namespace

// SANE is not touched here, so creating the scanner works without any device. The chooser may be
// empty, and SelectSource then takes the first device.
std::unique_ptr<IScanner> CreateSaneScanner(ScanSourceChooser chooser)
{
    return std::make_unique<CSaneScanner>(std::move(chooser));
}
