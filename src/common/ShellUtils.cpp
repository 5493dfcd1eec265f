/*
 * Gathers independent helpers: a generator of names unique within the process, rectangle fitting,
 * byte comparison, display queries and a lookup of the user's folders. Only MakeUniqueName keeps
 * state between calls; the display queries pass straight to the display service, and the folder
 * lookup asks Qt and then checks the disk.
 */
#include "common/ShellUtils.h"

#include "platform/Clock.h"
#include "platform/services.h"

#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <cmath>
#include <cstring>

namespace {

QString Hex(unsigned value)
{
    return QString::number(value, 16).toUpper();
}

} // namespace

QString MakeUniqueName(const QString& prefix)
{
    struct State {
        WORD previousMillisecond = 0;
        DWORD counter = 0;
        // Hashes of the names handed out: a hash that clashes only makes the counter count
        // on, so no name is ever handed out twice, at a few bytes a name.
        QSet<size_t> issued;
    };
    static State state;

    const SystemTime t = clock_service::NowUtcFields();
    const auto ms = static_cast<WORD>(t.millisecond);
    if (ms != state.previousMillisecond) {
        state.previousMillisecond = ms;
        state.counter = 0;
    }
    // Without separators, minute 1 and second 18 ("1", "12") spell the same as minute 17 and
    // second 2 ("11", "2"), which is why the loop below checks the issued names.
    const QString stamp = prefix + Hex(t.year) + Hex(t.month) + Hex(t.dayOfWeek) + Hex(t.day) + Hex(t.hour) +
                          Hex(t.minute) + Hex(t.second) + Hex(ms);
    QString name;
    do {
        name = stamp + Hex(state.counter);
        // Counting on even after a success lets the next call in the same millisecond start at a
        // fresh number.
        ++state.counter;
    } while (state.issued.contains(qHash(name)));
    state.issued.insert(qHash(name));
    return name;
}

void FitRectInRect(CRect& inner, const CRect& outer, bool centre)
{
    CRect in = inner;
    CRect out = outer;
    in.NormalizeRect();
    out.NormalizeRect();
    const int w1 = in.Width();
    const int h1 = in.Height();
    const int w2 = out.Width();
    const int h2 = out.Height();
    // Guards the divisions below; inner has not been written yet, so it keeps its old value, not
    // even normalised.
    if (w1 <= 0 || h1 <= 0 || w2 <= 0 || h2 <= 0)
        return;

    const double sx = static_cast<double>(w2) / w1;
    const double sy = static_cast<double>(h2) / h1;
    // The smaller scale is the one at which neither side sticks out. For 200 x 100 into 100 x 100,
    // sx is 0.5 and sy is 1, so the width fills outer, the height becomes 50, and centring leaves
    // 25 above and below.
    if (sx <= sy) {
        const int height = static_cast<int>(std::trunc(h1 * sx + 0.5));
        const int offset = centre ? (h2 - height) / 2 : 0;
        inner = CRect(out.left, out.top + offset, out.right, out.top + offset + height);
    } else {
        const int width = static_cast<int>(std::trunc(w1 * sy + 0.5));
        const int offset = centre ? (w2 - width) / 2 : 0;
        inner = CRect(out.left + offset, out.top, out.left + offset + width, out.bottom);
    }
}

bool CompareBytes(const BYTE* a, const BYTE* b, UINT count)
{
    return count == 0 || std::memcmp(a, b, count) == 0;
}

bool IsPaletteDevice()
{
    return services::Display().IsPaletteDevice();
}

int GetBitsPerPixel()
{
    return services::Display().BitsPerPixel();
}

bool CShellFuncs::GetSpecialFolderPath(QString& out, int folder)
{
    QString path;
    if (folder == kPersonal)
        path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    else if (folder == kMyPictures)
        path = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    else if (folder == kMyMusic)
        path = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    // An unknown folder number leaves path empty and fails here too. Qt may name a folder that
    // does not exist, hence the test on disk.
    if (!path.isEmpty() && QFileInfo(path).isDir()) {
        // The length test keeps the root "/" from being cut to nothing.
        if (path.size() > 1 && path.endsWith(u'/'))
            path.chop(1);
        out = path;
        return true;
    }
    out.clear();
    return false;
}
