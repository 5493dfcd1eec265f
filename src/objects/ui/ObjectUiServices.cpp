/*
 * Connects the model's service slots to real dialogs, message boxes and sound playback.
 * CObjectUiServices owns the three implementations and installs pointers to them for as long as it
 * lives. Sound bytes reach QSoundEffect through a temporary file, since it plays from a URL, and
 * m_file keeps that file in being while the effect uses it.
 */
#include "objects/ui/ObjectUiServices.h"

#include "objects/ui/AddAnchorDlg.h"
#include "platform/Exceptions.h"
#include "platform/Paths.h"
#include "platform/StringTable.h"

#include <QApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QSoundEffect>
#include <QUrl>

namespace {

Q_LOGGING_CATEGORY(lcSoundOutput, "lattica.sound.output", QtWarningMsg)

constexpr UINT kIdsAppTitle = 57344;

// Messages carry file names and error texts, so they are shown as plain text.
int RunMessageBox(QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons,
                  QMessageBox::StandardButton defaultButton)
{
    // The application name stands in when the string table has no title.
    QString title = LoadString(kIdsAppTitle);
    if (title.isEmpty())
        title = QApplication::applicationName();
    QMessageBox box(icon, title, text, buttons, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(defaultButton);
    return box.exec();
}

} // namespace

// title and description are written only on OK, so after Cancel the caller's strings are as they
// were.
bool CAnchorDialogService::RunAddAnchor(QString& title, QString& description)
{
    CAddAnchorDlg dialog;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    title = dialog.GetTitle();
    description = dialog.GetDescription();
    return true;
}

CQtSoundOutput::CQtSoundOutput() : m_effect(std::make_unique<QSoundEffect>()) {}

CQtSoundOutput::~CQtSoundOutput()
{
    m_effect->stop();
    m_effect.reset(); // lets go of the file before it is deleted
}

// A failure only logs: the earlier sound has already been stopped and nothing new starts.
void CQtSoundOutput::Play(QByteArrayView wav, bool loop)
{
    Stop();
    std::unique_ptr<paths::CTempFile> file;
    try {
        file = std::make_unique<paths::CTempFile>(QStringLiteral("play-"), QStringLiteral(".wav"));
    } catch (const CFileException& e) {
        qCWarning(lcSoundOutput).noquote() << "no file to play from:" << e.GetErrorMessage();
        return;
    }
    QFile out(file->Path());
    // A short write counts as a failure, so a truncated sound is never played. On return out is
    // destroyed before file, which closes the handle before the temporary file goes.
    if (!out.open(QIODevice::WriteOnly) || out.write(wav.data(), wav.size()) != wav.size()) {
        qCWarning(lcSoundOutput).noquote() << "cannot write" << file->Path() << out.errorString();
        return;
    }
    // Flushes buffered bytes to the disk before the effect opens the file by its path.
    out.close();
    m_effect->setSource(QUrl::fromLocalFile(file->Path()));
    m_effect->setLoopCount(loop ? QSoundEffect::Infinite : 1);
    m_effect->play();
    // The effect now reads the new file; the one it played before can go.
    m_file = std::move(file);
}

// Leaves the source and m_file in place; the next successful Play replaces them.
void CQtSoundOutput::Stop()
{
    m_effect->stop();
}

void CMessageBoxSoundPrompts::ShowMessage(const QString& text)
{
    RunMessageBox(QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::Ok);
}

// Enter answers Yes by default; closing the box with Escape counts as No.
bool CMessageBoxSoundPrompts::AskYesNo(const QString& text)
{
    return RunMessageBox(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) ==
           QMessageBox::Yes;
}

// The slots do not own these members, so this object must outlive every use of them.
CObjectUiServices::CObjectUiServices()
{
    link_services::InstallAnchorDialog(&m_anchorDialog);
    sound_services::InstallOutput(&m_soundOutput);
    sound_services::InstallPrompts(&m_soundPrompts);
}

// Puts the defaults back before the members are destroyed, so no slot is left pointing at a dead
// object.
CObjectUiServices::~CObjectUiServices()
{
    link_services::InstallAnchorDialog(nullptr);
    sound_services::InstallOutput(nullptr);
    sound_services::InstallPrompts(nullptr);
}
