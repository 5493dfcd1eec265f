// The upload library's entry: the program calls it with the built site's folder; its
// dialog asks for the server and login and sends the site.
#include "upload/FtpUpload.h"

#include "upload/ui/UploadDlg.h"

#include <QApplication>
#include <QString>

extern "C" __attribute__((visibility("default"))) int UploadWebSite(void* owner, const char* siteFolderUtf8,
                                                                    const char* homePage, int placement)
{
    // Widgets need the program's application object; without one there is nobody to ask.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || !siteFolderUtf8 || !*siteFolderUtf8)
        return 1;
    (void)homePage; // every file is sent; the home page is among them
    CUploadDlg dialog(QString::fromUtf8(siteFolderUtf8), placement == 0 ? 0 : 1,
                      static_cast<QWidget*>(owner));
    return dialog.exec() == QDialog::Accepted && dialog.Uploaded() ? 0 : 1;
}
