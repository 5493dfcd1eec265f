// contenttool CONTENT SOURCES: writes the generated program content into the folder
// CONTENT (the build tree's staged program folder, whose art the build then packs into
// content/) from the drawings in SOURCES (tools/content).
#include "ArtContent.h"
#include "ContentTool.h"
#include "platform/Exceptions.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: contenttool CONTENT SOURCES\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    const QDir sources(QString::fromLocal8Bit(argv[2]));
    if (!QDir().mkpath(root.path())) {
        std::fprintf(stderr, "contenttool: cannot make %s\n", argv[1]);
        return 1;
    }
    try {
        WriteContentPacks(root);
        WriteTabPictures(root, sources);
        GenerateArt(root);
        WriteTextArt(root);
        WriteMyStuffPage(root, sources);
        WriteHelpKeys(root);
    } catch (const CException& e) {
        std::fprintf(stderr, "contenttool: %s\n", qPrintable(e.GetErrorMessage()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "contenttool: %s\n", e.what());
        return 1;
    }
    return 0;
}
