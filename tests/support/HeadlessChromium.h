// Runs Debian's chromium headless on one address for the browser tests: a profile folder of
// the test's own, no network chatter, no sandbox only when running as root. The caller
// adds what it wants printed (--dump-dom, --screenshot, a virtual time budget ...).
#pragma once

#include "platform/Process.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <unistd.h>

// Chromium's standard output; a failed run is a test failure with chromium's own words.
inline QByteArray RunHeadlessChromium(const QString& chromium, const QString& profileFolder,
                                      const QStringList& extra, const QString& address)
{
    QStringList args = {QStringLiteral("--headless"),
                        QStringLiteral("--disable-gpu"),
                        QStringLiteral("--no-first-run"),
                        QStringLiteral("--disable-background-networking"),
                        QStringLiteral("--disable-component-update"),
                        QStringLiteral("--disable-sync"),
                        QStringLiteral("--hide-scrollbars"),
                        QStringLiteral("--user-data-dir=") + profileFolder};
    if (::geteuid() == 0)
        args << QStringLiteral("--no-sandbox");
    args << extra << address;
    ProcessOptions options;
    options.timeoutMs = 60000;
    const ProcessResult result = RunProcess(chromium, args, options);
    EXPECT_TRUE(result.Succeeded()) << result.standardError.toStdString();
    return result.standardOutput;
}
