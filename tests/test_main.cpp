// The one main of every test executable: an application object on the offscreen
// platform at a fixed 96 dpi, then GoogleTest.
#include <QApplication>
#include <QByteArray>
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
