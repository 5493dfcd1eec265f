// Runs Debian's chromium headless on one address for the browser tests: a profile folder of
// the test's own, no network chatter, no sandbox only when running as root. The caller
// adds what it wants printed (--dump-dom, --screenshot, a virtual time budget ...).
//
// A DOM probe is a copy of a built page with a script of the test's own put in before its
// </BODY>: the script writes what it found into a <pre id="..."> that chromium's DOM dump
// shows.
#pragma once

#include "platform/Process.h"
#include "support/TestSupport.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QUrl>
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

// Writes the probe copy of the page's HTML as `probeFile`: `script` before its </BODY>, and
// its redirect to its other version held back, so that the copy stays what it is. False
// (and a test failure) when the HTML has no body or the copy cannot be written.
inline bool WriteDomProbe(QByteArray html, const QByteArray& script, const QString& probeFile)
{
    const qsizetype body = html.lastIndexOf("</BODY>");
    EXPECT_GT(body, 0) << probeFile.toStdString();
    if (body <= 0)
        return false;
    html.insert(body, script);
    html.replace("location.replace(", "void(");
    const bool written = WriteFile(probeFile, html);
    EXPECT_TRUE(written) << probeFile.toStdString();
    return written;
}

// What the DOM dump shows in its <pre id="preId">; a null string (and a test failure) when
// there is none.
inline QString DomProbeText(const QString& dom, const QString& preId)
{
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("<pre id=\"%1\"[^>]*>([^<]*)</pre>").arg(preId)).match(dom);
    EXPECT_TRUE(match.hasMatch()) << dom.right(2000).toStdString();
    return match.hasMatch() ? match.captured(1) : QString();
}

// What `script` put into the page's <pre id="preId"> when its probe copy, written as
// `probeFile` (beside the page, so that the page's files are found), ran in chromium with
// `extra` (a virtual time budget of 5 seconds unless given); a null string (and a test
// failure) when there is none.
inline QString RunDomProbe(const QString& chromium, const QString& profileFolder, const QByteArray& html,
                           const QByteArray& script, const QString& preId, const QString& probeFile,
                           const QStringList& extra = {QStringLiteral("--virtual-time-budget=5000")})
{
    if (!WriteDomProbe(html, script, probeFile))
        return QString();
    const QByteArray dom =
        RunHeadlessChromium(chromium, profileFolder, extra + QStringList{QStringLiteral("--dump-dom")},
                            QUrl::fromLocalFile(probeFile).toString());
    return DomProbeText(QString::fromUtf8(dom), preId);
}
