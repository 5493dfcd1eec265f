// The three-page site of the golden test, which the browser test opens as well.
#pragma once

#include "platform/Geometry.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <map>

// The time of the golden files.
inline QDateTime GoldenTime()
{
    return QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9), Qt::UTC);
}

// Builds the site into `out` (both HTML versions, ".htm" names) at the time given, with
// object names that depend only on that time, as long as no names were made at that time
// before in this process; `work` holds its sound files. `boxes` receives every object's
// name and rectangle.
void BuildGoldenSite(const QString& work, const QString& out, const QDateTime& at = GoldenTime(),
                     std::map<QString, CRect>* boxes = nullptr);

// A short 8-bit mono WAV of a rising tone, `samples` long.
QByteArray MakeWav(int samples);
