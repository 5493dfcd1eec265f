// sitetool: writes generated sites and prints site files, for tests and benchmarks.
//
//     sitetool sample OUT.lsf [--pages N] [--pictures M] [--seed S]
//     sitetool dump FILE.lsf
//     sitetool copy FILE.lsf PAGE FOLDER        (the page's objects, one file per format)
//     sitetool paste FOLDER                      (pasted onto a fresh page and described)
//     sitetool graphic FILE.lsf PAGE OUT.bmp
//     sitetool print FILE.lsf PAGE OUT.pdf [--actual]
//     sitetool effect FILE.lsf PAGE KEYWORD X Y OUT.bmp
#include "PageCommands.h"
#include "SiteSample.h"

#include <QApplication>
#include <QStringList>

#include <cstdio>

namespace {

int Usage()
{
    std::fputs("usage: sitetool sample OUT.lsf [--pages N] [--pictures M] [--seed S]\n"
               "       sitetool dump FILE.lsf\n"
               "       sitetool copy FILE.lsf PAGE FOLDER\n"
               "       sitetool paste FOLDER\n"
               "       sitetool graphic FILE.lsf PAGE OUT.bmp\n"
               "       sitetool print FILE.lsf PAGE OUT.pdf [--actual]\n"
               "       sitetool effect FILE.lsf PAGE KEYWORD X Y OUT.bmp\n",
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

} // namespace

int main(int argc, char** argv)
{
    // Pages draw text and pictures: a GUI application, offscreen unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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
            else
                return Usage();
        }
        if (!sitetool::WriteSampleSite(path, options, &error)) {
            std::fprintf(stderr, "sitetool: %s\n", qPrintable(error));
            return 1;
        }
        return 0;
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
    const auto report = [&error](bool done) {
        if (!done)
            std::fprintf(stderr, "sitetool: %s\n", qPrintable(error));
        return done ? 0 : 1;
    };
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
