// contenttool: makes the program folder's generated content (gallery art and pages) in the
// folder given.
#include <QDir>
#include <QGuiApplication>
#include <cstdio>
#include <exception>

void GenerateArt(const QDir& contentRoot);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: contenttool CONTENT-FOLDER\n");
        return 2;
    }
    try {
        const QDir root(QString::fromLocal8Bit(argv[1]));
        GenerateArt(root);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "contenttool: %s\n", e.what());
        return 1;
    }
    return 0;
}
