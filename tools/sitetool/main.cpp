// sitetool: writes generated sites and prints site files, for tests and benchmarks.
//
//     sitetool sample OUT.lsf [--pages N] [--pictures M] [--seed S] [--title T]...
//                             [--html 32|40|both] [--png] [--transparent N] [--links]
//     sitetool dump FILE.lsf
//     sitetool build FILE.lsf OUTDIR [--long] [--now TIME]
//     sitetool upload DIR --protocol ftps|sftp|ftp --host H [--port P] --user U
//                         [--folder F] [--placement 0|1] [--ca-file F] [--known-hosts F]
//                         [--key F]
//
// build writes the site's web pages into OUTDIR (".html" names with --long; the pages'
// creation dates from TIME, an ISO 8601 UTC time, with --now), leaves the site file as it
// was, and prints the home page's file.
//
// upload sends the built site in DIR with the upload library's engine. The password is
// read from standard input (one line), never from the arguments. Exit 0 when every file
// arrived, else 1 with the reason.
#include "SiteSample.h"

#include "platform/Clock.h"
#include "upload/UploadEngine.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <optional>

namespace {

int Usage()
{
    std::fputs("usage: sitetool sample OUT.lsf [--pages N] [--pictures M] [--seed S] [--title T]...\n"
               "                       [--html 32|40|both] [--png] [--transparent N] [--links]\n"
               "       sitetool dump FILE.lsf\n"
               "       sitetool build FILE.lsf OUTDIR [--long] [--now TIME]\n"
               "       sitetool upload DIR --protocol ftps|sftp|ftp --host H [--port P] --user U\n"
               "                       [--folder F] [--placement 0|1] [--ca-file F] [--known-hosts F]\n"
               "                       [--key F]   (the password on standard input)\n",
               stderr);
    return 2;
}

bool ReadNumber(const QStringList& args, int& at, int& value)
{
    if (at + 1 >= args.size())
        return false;
    bool ok = false;
    value = args[++at].toInt(&ok);
    return ok && value >= 0;
}

bool ReadVersions(const QString& text, sitetool::SampleOptions& options)
{
    if (text != QLatin1String("32") && text != QLatin1String("40") && text != QLatin1String("both"))
        return false;
    options.html32 = text != QLatin1String("40");
    options.html40 = text != QLatin1String("32");
    return true;
}

int Build(const QStringList& args)
{
    if (args.size() < 4)
        return Usage();
    bool longExtension = false;
    std::optional<CFixedClock> clock;
    for (int at = 4; at < args.size(); ++at) {
        if (args[at] == QLatin1String("--long")) {
            longExtension = true;
        } else if (args[at] == QLatin1String("--now") && at + 1 < args.size()) {
            QDateTime now = QDateTime::fromString(args[++at], Qt::ISODateWithMs);
            if (!now.isValid())
                return Usage();
            clock.emplace(now.toUTC());
        } else {
            return Usage();
        }
    }
    std::optional<CClockOverride> fixed;
    if (clock)
        fixed.emplace(*clock);
    QString home;
    QString error;
    if (!sitetool::BuildSiteFile(args[2], args[3], longExtension, home, &error)) {
        std::fprintf(stderr, "sitetool: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("%s\n", home.toUtf8().constData());
    return 0;
}

} // namespace

int Upload(const QStringList& args)
{
    upload::SUploadSettings s;
    bool haveProtocol = false;
    for (int at = 3; at < args.size(); ++at) {
        if (at + 1 >= args.size())
            return Usage();
        const QString& option = args[at];
        const QString value = args[++at];
        if (option == QLatin1String("--protocol")) {
            haveProtocol = true;
            if (value == QLatin1String("ftps"))
                s.protocol = upload::Protocol::Ftps;
            else if (value == QLatin1String("sftp"))
                s.protocol = upload::Protocol::Sftp;
            else if (value == QLatin1String("ftp"))
                s.protocol = upload::Protocol::Ftp;
            else
                return Usage();
        } else if (option == QLatin1String("--host")) {
            s.host = value;
        } else if (option == QLatin1String("--port")) {
            s.port = value.toInt();
        } else if (option == QLatin1String("--user")) {
            s.user = value;
        } else if (option == QLatin1String("--folder")) {
            s.remoteFolder = value;
        } else if (option == QLatin1String("--placement")) {
            s.placement = value == QLatin1String("1") ? 1 : 0;
        } else if (option == QLatin1String("--ca-file")) {
            s.caFile = value;
        } else if (option == QLatin1String("--known-hosts")) {
            s.knownHostsFile = value;
        } else if (option == QLatin1String("--key")) {
            s.privateKeyFile = value;
        } else {
            return Usage();
        }
    }
    if (!haveProtocol || s.host.isEmpty() || s.user.isEmpty())
        return Usage();
    QTextStream in(stdin);
    s.password = in.readLine();
    QString error;
    if (!upload::UploadSite(args[2], s, error)) {
        std::fprintf(stderr, "sitetool: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3)
        return Usage();
    const QString command = args[1];
    const QString path = args[2];
    QString error;
    if (command == QLatin1String("sample")) {
        sitetool::SampleOptions options;
        for (int at = 3; at < args.size(); ++at) {
            int value = 0;
            if (args[at] == QLatin1String("--pages") && ReadNumber(args, at, value))
                options.pages = value;
            else if (args[at] == QLatin1String("--pictures") && ReadNumber(args, at, value))
                options.pictures = value;
            else if (args[at] == QLatin1String("--seed") && ReadNumber(args, at, value))
                options.seed = static_cast<unsigned>(value);
            else if (args[at] == QLatin1String("--title") && at + 1 < args.size())
                options.titles.append(args[++at]);
            else if (args[at] == QLatin1String("--html") && at + 1 < args.size() &&
                     ReadVersions(args[++at], options))
                continue;
            else if (args[at] == QLatin1String("--png"))
                options.usePNG = true;
            else if (args[at] == QLatin1String("--transparent") && ReadNumber(args, at, value))
                options.transparent = value;
            else if (args[at] == QLatin1String("--links"))
                options.links = true;
            else
                return Usage();
        }
        if (!sitetool::WriteSampleSite(path, options, &error)) {
            std::fprintf(stderr, "sitetool: %s\n", qPrintable(error));
            return 1;
        }
        return 0;
    }
    if (command == QLatin1String("build"))
        return Build(args);
    if (command == QLatin1String("upload"))
        return Upload(args);
    if (command == QLatin1String("dump") && args.size() == 3) {
        QString text;
        if (!sitetool::DumpSiteFile(path, text, &error)) {
            std::fprintf(stderr, "sitetool: %s\n", qPrintable(error));
            return 1;
        }
        std::fputs(text.toUtf8().constData(), stdout);
        return 0;
    }
    return Usage();
}
