// Small helpers shared by the tests of every area: environment variables set for one
// test, whole files written and read, and the folder that keeps test pictures.
#pragma once

#include "platform/Geometry.h"

#include <QByteArray>
#include <QtEndian>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QString>

// Sets environment variables for a test and puts the old values back afterwards.

class CEnvGuard {
  public:
    CEnvGuard() = default;
    ~CEnvGuard()
    {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second.isNull())
                qunsetenv(it->first.constData());
            else
                qputenv(it->first.constData(), it->second);
        }
    }
    CEnvGuard(const CEnvGuard&) = delete;
    CEnvGuard& operator=(const CEnvGuard&) = delete;

    void Set(const char* name, const QByteArray& value)
    {
        Save(name);
        qputenv(name, value);
    }
    void Unset(const char* name)
    {
        Save(name);
        qunsetenv(name);
    }

  private:
    void Save(const char* name)
    {
        saved_.append({name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray()});
    }
    QList<QPair<QByteArray, QByteArray>> saved_;
};

// HOME in a folder of the test, without the desktop's folder settings: the documents
// folder is then HOME/Documents.
inline void UseHome(CEnvGuard& env, const QString& home)
{
    env.Set("HOME", home.toLocal8Bit());
    env.Set("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toLocal8Bit());
}

// Writes a whole file, making its folder; false when it cannot be written.
inline bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A whole file, or "<missing>" when it cannot be read.
inline QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The folder named by LATTICA_SAVE_SHOTS, made; empty when it is not set. Test pictures are
// kept only there.
inline QString ShotsFolder()
{
    const QString folder = qEnvironmentVariable("LATTICA_SAVE_SHOTS");
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    return folder;
}

// A rectangle as the archive stores it (four little-endian 32-bit values), to find it in a
// stored record.
inline QByteArray StoredRectBytes(const CRect& r)
{
    QByteArray out;
    for (const qint32 v : {r.left, r.top, r.right, r.bottom}) {
        const qint32 le = qToLittleEndian(v);
        out.append(reinterpret_cast<const char*>(&le), 4);
    }
    return out;
}
