#include "documents/ui/BuildSiteDlg.h"
#include "objects/ui/ObjectUiServices.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lattica 2.0"));
    QApplication::setOrganizationName(QStringLiteral("HalvardMedia"));
    CObjectUiServices objectServices;
    CBuildSiteProgress buildProgress;
    QMainWindow frame;
    frame.setWindowTitle(QStringLiteral("Lattica 2.0"));
    frame.resize(1024, 768);
    frame.show();
    return app.exec();
}
