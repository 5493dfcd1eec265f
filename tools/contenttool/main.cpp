// contenttool CONTENT SOURCES PROGRAM: writes the generated program content into the
// folder CONTENT (the build tree's staged program folder, whose art the build then packs
// into content/) from the drawings in SOURCES (tools/content) and the program files of
// PROGRAM (content/ of the source tree). The user's own folders play no part.
#include "ArtContent.h"
#include "ContentTool.h"
#include "platform/Exceptions.h"
#include "platform/Paths.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: contenttool CONTENT SOURCES PROGRAM\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    const QDir sources(QString::fromLocal8Bit(argv[2]));
    const QDir program(QString::fromLocal8Bit(argv[3]));
    // Files of the user's data folder would stand in for the program's own.
    QTemporaryDir users;
    if (!users.isValid()) {
        std::fprintf(stderr, "contenttool: no temporary folder\n");
        return 1;
    }
    const paths::CUserFolderOverride noUserFolders(users.path());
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
        WriteWebExtrasPage(root, sources, program);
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
