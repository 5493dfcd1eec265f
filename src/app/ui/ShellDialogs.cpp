/*
 * Funnels the shell's modal dialogs, message boxes and desktop links through two replaceable
 * functions. MessageBox builds its box and passes it to RunModal, which calls the installed runner
 * or, when that is empty, exec(). OpenExternal chooses in the same way between the installed
 * opener and QDesktopServices.
 */
#include "app/ui/ShellDialogs.h"

#include "platform/StringTable.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QUrl>

namespace shell_dialogs {

namespace {

std::function<int(QDialog&)>& Runner()
{
    static std::function<int(QDialog&)> runner;
    return runner;
}

std::function<void(const QString&)>& Opener()
{
    static std::function<void(const QString&)> opener;
    return opener;
}

} // namespace

int RunModal(QDialog& dialog)
{
    if (Runner())
        return Runner()(dialog);
    return dialog.exec();
}

void InstallModalRunner(std::function<int(QDialog&)> runner)
{
    Runner() = std::move(runner);
}

QMessageBox::StandardButton MessageBox(QWidget* parent, const QString& text, QMessageBox::Icon icon,
                                       QMessageBox::StandardButtons buttons)
{
    QString caption = LoadString(57344);
    if (caption.isEmpty())
        caption = QStringLiteral("Lattica 2.0");
    QMessageBox box(icon, caption, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    // exec() on a QMessageBox returns the pressed button's StandardButton value, so an installed
    // runner must return such a value too for this cast to hold.
    return static_cast<QMessageBox::StandardButton>(RunModal(box));
}

bool OpenExternal(const QString& address)
{
    if (Opener()) {
        Opener()(address);
        return true;
    }
    // A file goes as a file URL, so blanks, "=" and "#" in its name stay part of the name.
    const QUrl url =
        QDir::isAbsolutePath(address) ? QUrl::fromLocalFile(address) : QUrl::fromUserInput(address);
    return QDesktopServices::openUrl(url);
}

void InstallUrlOpener(std::function<void(const QString&)> opener)
{
    Opener() = std::move(opener);
}

} // namespace shell_dialogs
