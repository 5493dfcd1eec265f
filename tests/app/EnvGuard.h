// Sets environment variables for a test and puts the old values back afterwards.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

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
        saved_.append({name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray()});
        qputenv(name, value);
    }

  private:
    QList<QPair<QByteArray, QByteArray>> saved_;
};

// HOME in a folder of the test, without the desktop's folder settings: the documents
// folder is then HOME/Documents.
inline void UseHome(CEnvGuard& env, const QString& home)
{
    env.Set("HOME", home.toLocal8Bit());
    env.Set("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toLocal8Bit());
}
