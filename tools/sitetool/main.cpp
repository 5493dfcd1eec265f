// sitetool: writes generated sites and prints site files, for tests and benchmarks.
//
//     sitetool sample OUT.lsf [--pages N] [--pictures M] [--seed S] [--title T]...
//                             [--html 32|40|both] [--png] [--transparent N] [--links]
//                             [--overlap] [--sounds N]
//     sitetool dump FILE.lsf
//     sitetool build FILE.lsf OUTDIR [--long] [--now TIME]
//     sitetool insert FILE.lsf PAGE PICTURE... [--at X,Y] [--background]
//
// build writes the site's web pages into OUTDIR (".html" names with --long; the pages'
// creation dates from TIME, an ISO 8601 UTC time, with --now), leaves the site file as it
// was, and prints the home page's file. insert puts the pictures on the page of that title
// (cascaded from X,Y, or the first as the background) and saves the site; pictures that
// cannot be read are reported and left out.
//     sitetool sample OUT.lsf --texts N   (text objects, with the other options)
//     sitetool rtf IN OUT                 (an RTF or text file written as the engine's RTF)
//     sitetool fonts                      (the font catalogue as font specs)
//     sitetool textsite OUT.lsf WIDTH A.rtf...  (one page of stacked texts, OUT.lines.txt)
//     sitetool spellwalk A.rtf                  (each word the spell checker stops at)
//     sitetool copy FILE.lsf PAGE FOLDER        (the page's objects, one file per format)
//     sitetool paste FOLDER                      (pasted onto a fresh page and described)
//     sitetool graphic FILE.lsf PAGE OUT.bmp
//     sitetool print FILE.lsf PAGE OUT.pdf [--actual]
//     sitetool effect FILE.lsf PAGE KEYWORD X Y OUT.bmp
//     sitetool special FILE.lsf PAGE TYPE [options]  (see SpecialCommand.cpp)
//     sitetool wizard SITE.lsf TEMPLATE [--pick KEY=N] [--text KEY=T] [--photo KEY=FILE] [--ctrl]
//                                          (see WizardCommand.cpp)
//     sitetool gallery swatch STYLE RRGGBB KIND OUT.png  (prints the key colour or "opaque")
//     sitetool gallery sample FACE WxH OUT.png  (the Text gallery's sample; prints its font spec)
//     sitetool gallery mystuff add FILE... | list | delete N  (see GalleryMyStuffCommand.cpp)
//     sitetool upload DIR --protocol ftps|sftp|ftp --host H [--port P] --user U
//                         [--folder F] [--placement 0|1] [--ca-file F] [--known-hosts F]
//                         [--key F]
//
// upload sends the built site in DIR with the upload library's engine. The password is
// read from standard input (one line), never from the arguments. Exit 0 when every file
// arrived, else 1 with the reason. An SFTP server whose key is not in --known-hosts is
// refused with its key's SHA-256 fingerprint; nothing is added to the list.
#include "GalleryCommands.h"
#include "GalleryLinksCommand.h"
#include "GalleryMyStuffCommand.h"
#include "GallerySampleCommand.h"
#include "GallerySwatchCommand.h"
#include "PageCommands.h"
#include "SiteSample.h"
#include "SpecialCommand.h"
#include "TextCommands.h"
#include "WizardCommand.h"

#include "platform/Clock.h"
#include "upload/UploadEngine.h"

#include <QApplication>
#include <QStringList>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <optional>

namespace {

int Usage()
{
    std::fputs("usage: sitetool sample OUT.lsf [--pages N] [--pictures M] [--seed S] [--title T]...\n"
               "                       [--html 32|40|both] [--png] [--transparent N] [--links]\n"
               "                       [--texts N] [--overlap] [--sounds N]\n"
               "       sitetool dump FILE.lsf\n"
               "       sitetool build FILE.lsf OUTDIR [--long] [--now TIME]\n"
               "       sitetool insert FILE.lsf PAGE PICTURE... [--at X,Y] [--background]\n"
               "       sitetool rtf IN OUT\n"
               "       sitetool fonts\n"
               "       sitetool textsite OUT.lsf WIDTH A.rtf...\n"
               "       sitetool spellwalk A.rtf\n"
               "       sitetool copy FILE.lsf PAGE FOLDER\n"
               "       sitetool paste FOLDER\n"
               "       sitetool graphic FILE.lsf PAGE OUT.bmp\n"
               "       sitetool print FILE.lsf PAGE OUT.pdf [--actual]\n"
               "       sitetool effect FILE.lsf PAGE KEYWORD X Y OUT.bmp\n"
               "       sitetool special FILE.lsf PAGE TYPE [--code FILE] [--at X,Y] [answers]\n"
               "       sitetool wizard SITE.lsf TEMPLATE [--pick KEY=N] [--text KEY=T] [--photo KEY=FILE]\n"
               "                       [--ctrl]\n"
               "       sitetool gallery swatch STYLE RRGGBB KIND OUT.png\n"
               "       sitetool gallery sample FACE WxH OUT.png\n"
               "       sitetool gallery mystuff add FILE... | list | delete N\n"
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

int Insert(const QStringList& args)
{
    if (args.size() < 5)
        return Usage();
    QStringList files;
    int x = 0, y = 0;
    bool background = false;
    for (int at = 4; at < args.size(); ++at) {
        if (args[at] == QLatin1String("--background")) {
            background = true;
        } else if (args[at] == QLatin1String("--at") && at + 1 < args.size()) {
            const QStringList point = args[++at].split(QLatin1Char(','));
            bool okX = false, okY = false;
            if (point.size() != 2)
                return Usage();
            x = point[0].toInt(&okX);
            y = point[1].toInt(&okY);
            if (!okX || !okY)
                return Usage();
        } else {
            files << args[at];
        }
    }
    if (files.isEmpty())
        return Usage();
    QString messages;
    const bool inserted = sitetool::InsertIntoSite(args[2], args[3], files, x, y, background, &messages);
    if (!messages.isEmpty())
        std::fprintf(stderr, "sitetool: %s\n", qPrintable(messages));
    return inserted ? 0 : 1;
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
    // Past a file-size limit a write fails (EFBIG) and is reported like any failed write;
    // the signal would end the program with the work unsaved and nothing said.
    std::signal(SIGXFSZ, SIG_IGN);
    // Pages draw text and pictures with the system's fonts: a GUI application, offscreen
    // unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (sitetool::IsGalleryCommand(args))
        return sitetool::RunGalleryCommand(args);
    if (args.size() == 2 && args[1] == QLatin1String("fonts")) {
        std::fputs(sitetool::ListFonts().toUtf8().constData(), stdout);
        return 0;
    }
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
            else if (args[at] == QLatin1String("--texts") && ReadNumber(args, at, value))
                options.texts = value;
            else if (args[at] == QLatin1String("--overlap"))
                options.overlap = true;
            else if (args[at] == QLatin1String("--sounds") && ReadNumber(args, at, value))
                options.sounds = value;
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
    if (command == QLatin1String("insert"))
        return Insert(args);
    if (command == QLatin1String("upload"))
        return Upload(args);
    if (sitetool::IsLinksGalleryCommand(args))
        return sitetool::LinksGalleryCommand(args);
    if (sitetool::IsMyStuffGalleryCommand(args))
        return sitetool::MyStuffGalleryCommand(args);
    if (command == QLatin1String("gallery") && args.value(2) == QLatin1String("swatch")) {
        const int status = sitetool::GallerySwatchCommand(args);
        return status == 2 ? Usage() : status;
    }
    if (command == QLatin1String("gallery") && args.value(2) == QLatin1String("sample")) {
        const int status = sitetool::GallerySampleCommand(args);
        return status == 2 ? Usage() : status;
    }
    if (command == QLatin1String("special")) {
        const int status = sitetool::SpecialCommand(args);
        return status == 2 ? Usage() : status;
    }
    if (command == QLatin1String("wizard")) {
        const int status = sitetool::WizardCommand(args);
        return status == 2 ? Usage() : status;
    }
    if (command == QLatin1String("dump") && args.size() == 3) {
        QString text;
        if (!sitetool::DumpSiteFile(path, text, &error)) {
            std::fprintf(stderr, "sitetool: %s\n", qPrintable(error));
            return 1;
        }
        std::fputs(text.toUtf8().constData(), stdout);
        return 0;
    }
    if (command == QLatin1String("rtf") && args.size() == 4) {
        if (!sitetool::ConvertToRtf(path, args[3], &error)) {
            std::fprintf(stderr, "sitetool: %s\n", qPrintable(error));
            return 1;
        }
        return 0;
    }
    const auto report = [&error](bool done) {
        if (!done)
            std::fprintf(stderr, "sitetool: %s\n", qPrintable(error));
        return done ? 0 : 1;
    };
    if (command == QLatin1String("textsite") && args.size() >= 5 && args[3].toInt() > 0)
        return report(sitetool::WriteTextSite(path, args[3].toInt(), args.mid(4), &error));
    if (command == QLatin1String("spellwalk") && args.size() == 3) {
        QString text;
        const bool done = sitetool::SpellWalk(path, text, &error);
        std::fputs(text.toUtf8().constData(), stdout);
        return report(done);
    }
    bool numberOk = false;
    const int page = args.size() > 3 ? args[3].toInt(&numberOk) : 0;
    if (command == QLatin1String("copy") && args.size() == 5 && numberOk)
        return report(sitetool::CopyPage(path, page, args[4], &error));
    if (command == QLatin1String("paste") && args.size() == 3) {
        QString text;
        const bool done = sitetool::PasteFolder(path, text, &error);
        std::fputs(text.toUtf8().constData(), stdout);
        return report(done);
    }
    if (command == QLatin1String("graphic") && args.size() == 5 && numberOk)
        return report(sitetool::PageGraphic(path, page, args[4], &error));
    if (command == QLatin1String("print") && (args.size() == 5 || args.size() == 6) && numberOk) {
        const bool actual = args.size() == 6 && args[5] == QLatin1String("--actual");
        if (args.size() == 6 && !actual)
            return Usage();
        return report(sitetool::PagePrint(path, page, args[4], actual, &error));
    }
    if (command == QLatin1String("effect") && args.size() == 8 && numberOk) {
        bool xOk = false;
        bool yOk = false;
        const int x = args[5].toInt(&xOk);
        const int y = args[6].toInt(&yOk);
        if (!xOk || !yOk)
            return Usage();
        return report(sitetool::PageEffect(path, page, args[4], x, y, args[7], &error));
    }
    return Usage();
}
