// The one main of every test executable: an application object on the offscreen
// platform at a fixed 96 dpi, then GoogleTest.
#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qputenv("QT_FONT_DPI", "96");
    qputenv("QT_SCALE_FACTOR", "1");
    // The build tree's copy of the program folder, unless the caller names another.
    if (!qEnvironmentVariableIsSet("LATTICA_HOME"))
        qputenv("LATTICA_HOME", LATTICA_TEST_HOME);
    // The user's folders (profile, data, cache) are the test process's own, so no test
    // reads what an earlier run or a test running beside it left, and none touches the
    // real ones. A child process a test starts keeps its parent's.
    QTemporaryDir userFolders;
    if (!qEnvironmentVariableIsSet("LATTICA_TEST_USER_FOLDERS") && userFolders.isValid()) {
        qputenv("LATTICA_TEST_USER_FOLDERS", QFile::encodeName(userFolders.path()));
        for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
            const QString folder = userFolders.filePath(QString::fromLatin1(variable));
            QDir().mkpath(folder);
            qputenv(variable, QFile::encodeName(folder));
        }
    }
    // The preview's browser: its sandbox cannot run as root, and it shares OpenGL
    // contexts with the widgets, which Qt needs to know before the application exists.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Without a GPU the preview's browser draws through Qt Quick's software renderer.
    if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
