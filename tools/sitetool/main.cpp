// sitetool: writes generated sites and prints site files, for tests and benchmarks.
//
//     sitetool sample OUT.lsf [--pages N] [--pictures M] [--seed S]
//     sitetool dump FILE.lsf
//     sitetool sample OUT.lsf --texts N   (text objects, with the other options)
//     sitetool rtf IN OUT                 (an RTF or text file written as the engine's RTF)
//     sitetool fonts                      (the font catalogue as font specs)
#include "SiteSample.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStringList>

#include <cstdio>

namespace {

int Usage()
{
    std::fputs("usage: sitetool sample OUT.lsf [--pages N] [--pictures M] [--seed S]\n"
               "       sitetool dump FILE.lsf\n"
               "       sitetool sample OUT.lsf --texts N\n"
               "       sitetool rtf IN OUT\n"
               "       sitetool fonts\n",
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
    // Text objects lay out with the system's fonts: the GUI application, without a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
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
            else if (args[at] == QLatin1String("--texts") && ReadNumber(args, at, value))
                options.texts = value;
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
    if (command == QLatin1String("rtf") && args.size() == 4) {
        if (!sitetool::ConvertToRtf(path, args[3], &error)) {
            std::fprintf(stderr, "sitetool: %s\n", qPrintable(error));
            return 1;
        }
        return 0;
    }
    return Usage();
}
