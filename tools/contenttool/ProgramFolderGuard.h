// While it lives, the program folder is the one given: what the generators make finds
// the program's own files (textures, applet code) there.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class CProgramFolderGuard {
  public:
    explicit CProgramFolderGuard(const QString& folder)
        : m_had(qEnvironmentVariableIsSet("LATTICA_HOME")), m_old(qgetenv("LATTICA_HOME"))
    {
        qputenv("LATTICA_HOME", folder.toUtf8());
    }
    ~CProgramFolderGuard()
    {
        if (m_had)
            qputenv("LATTICA_HOME", m_old);
        else
            qunsetenv("LATTICA_HOME");
    }
    CProgramFolderGuard(const CProgramFolderGuard&) = delete;
    CProgramFolderGuard& operator=(const CProgramFolderGuard&) = delete;

  private:
    bool m_had;
    QByteArray m_old;
};
