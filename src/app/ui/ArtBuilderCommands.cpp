/*
 * Runs the debug commands that build gallery art, from the choice of folders to the final message.
 * InstallArtBuilderCommands ties each command to a function here, which asks for its paths,
 * creates a CArtBuilder and hands it a message-box reporter. The database builder writes its
 * result itself and returns only success or failure, while the other two return a page that is
 * saved here through SavePage. An empty path from a dialog means cancelled and ends the command
 * without a message.
 */
#include "app/ui/ArtBuilderCommands.h"

#include "app/AppCommands.h"
#include "app/ui/MainFrame.h"
#include "app/ui/ShellDialogs.h"
#include "documents/FolioDoc.h"
#include "editor/ui/PictureFileDialog.h"
#include "gallery/ArtBuilder.h"
#include "platform/Exceptions.h"
#include "platform/Paths.h"
#include "platform/StringTable.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace {

// The standard My Stuff tab's content properties.
const CContentProps kMyStuffProps(0x906, 0);

// Shows each message in a modal box over the parent, so the builder waits until the user has
// closed it. The parent pointer is only borrowed.
class CMessageBoxReporter : public IArtBuilderReporter {
  public:
    explicit CMessageBoxReporter(QWidget* parent) : m_parent(parent) {}
    void Report(const QString& caption, const QString& text) override
    {
        QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, m_parent);
        shell_dialogs::RunModal(box);
    }

  private:
    QWidget* m_parent;
};

// A folder chosen with the folder browser; empty when cancelled.
QString ChooseFolder(QWidget* parent, const QString& title)
{
    QFileDialog dialog(parent, title);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (shell_dialogs::RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

QString ChoosePictureFile(QWidget* parent, bool save)
{
    CUserFolderFileDialog dialog(parent, CUserPreferences::EFileFolder::Pictures);
    dialog.setNameFilters(PictureFileFilters());
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The first chosen name, or an empty string when the list is empty; callers take the empty
    // string as a cancel.
    return dialog.Choose(&shell_dialogs::RunModal).value(0);
}

// The sub-folder of that name in any case; the name joined on when there is none.
QString SubFolder(const QString& parent, const QString& name)
{
    return paths::LookupPath(parent, name).value_or(QDir(parent).filePath(name));
}

// Turns a CException from saving into a message with the error as caption and the path as text, so
// it does not leave the command handler.
void SavePage(CFolioDoc& page, const QString& path, IArtBuilderReporter& reporter)
{
    try {
        page.SaveToFile(path);
    } catch (const CException& e) {
        reporter.Report(e.GetErrorMessage(), path);
    }
}

void BuildArtworkDatabases(CMainFrame& frame)
{
    CMessageBoxReporter reporter(&frame);
    const QString source = ChooseFolder(&frame, QStringLiteral("Find Parent of Source ART folder"));
    const QString destination = ChooseFolder(&frame, QStringLiteral("Find Parent of Destination ART folder"));
    // Both results are tested together, so cancelling the first dialog still brings up the second.
    if (source.isEmpty() || destination.isEmpty())
        return;
    // Letter case is ignored, so "/data/Kit" and "/data/kit" count as the same folder and are
    // refused.
    if (source.compare(destination, Qt::CaseInsensitive) == 0) {
        reporter.Report(QStringLiteral("ERROR"), QStringLiteral("Source and destination are the same"));
        return;
    }
    QMessageBox confirm(QMessageBox::NoIcon, QStringLiteral("Is This Correct?"),
                        QStringLiteral("Src: %1\nDst: %2\n").arg(source, destination),
                        QMessageBox::Yes | QMessageBox::No, &frame);
    // Closing the box counts like No: only an explicit Yes starts the build.
    if (shell_dialogs::RunModal(confirm) != QMessageBox::Yes)
        return;
    CArtBuilder builder(reporter);
    bool built = false;
    try {
        // The user picks the parents, not the art folders: for "/data/src" the builder gets
        // "/data/src/ART" if that exists, otherwise "/data/src/art".
        built = builder.BuildArtworkDB(SubFolder(source, QStringLiteral("art")),
                                       SubFolder(destination, QStringLiteral("art")));
    } catch (const std::exception&) {
        // Returns after the report, so the general failure message below does not follow as a
        // second box.
        reporter.Report(QStringLiteral("ERROR"), QStringLiteral("BuildArtworkDB() Exception was thrown"));
        return;
    }
    if (built)
        reporter.Report(QStringLiteral("SUCCESS"),
                        QStringLiteral("SUCCESS SUCCESS SUCCESS\nSUCCESS SUCCESS SUCCESS"));
    else
        reporter.Report(QStringLiteral("ERROR"), QStringLiteral("Error building artwork DB"));
}

void BuildBrowser(CMainFrame& frame)
{
    const QString file = ChoosePictureFile(&frame, false);
    if (file.isEmpty())
        return;
    // The picked picture serves only to name its folder; the builder receives the folder and never
    // the file name.
    const QString folder = QFileInfo(file).path();
    CMessageBoxReporter reporter(&frame);
    CArtBuilder builder(reporter);
    const std::unique_ptr<CFolioDoc> page = builder.BuildBrowser(folder, kMyStuffProps, folder);
    if (!page)
        return;
    const QString target = ChoosePictureFile(&frame, true);
    if (!target.isEmpty())
        SavePage(*page, target, reporter);
}

void BuildPageWizards(CMainFrame& frame)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Qt keeps override cursors on a stack, so each set needs one restore. The destructor does
    // this on every way out, including the early returns after a cancelled dialog and an
    // exception.
    struct SRestore {
        ~SRestore() { QApplication::restoreOverrideCursor(); }
    } restore;
    const QString art = ChooseFolder(&frame, QStringLiteral("Find Your Art Folder"));
    if (art.isEmpty())
        return;
    const QString browsers = ChooseFolder(&frame, QStringLiteral("Find Your Browser Folder"));
    if (browsers.isEmpty())
        return;
    CMessageBoxReporter reporter(&frame);
    CArtBuilder builder(reporter);
    const std::unique_ptr<CFolioDoc> page = builder.ProcessPageWizardList(
        SubFolder(art, QStringLiteral("Templates")), CContentProps(kContentPageTemplates, 0));
    // No file dialog here: the page always goes to "WizDt" in the chosen browser folder.
    if (page)
        SavePage(*page, QDir(browsers).filePath(QStringLiteral("WizDt")), reporter);
}

} // namespace

// The handlers hold the frame by reference, so they may run only while it exists.
void InstallArtBuilderCommands(CMainFrame& frame)
{
    using namespace app_commands;
    frame.SetFrameHandler(kDebugBuildDatabases, {[&frame] { BuildArtworkDatabases(frame); }, {}});
    frame.SetFrameHandler(kDebugBuildBrowser, {[&frame] { BuildBrowser(frame); }, {}});
    // The browsers of the graphic kinds are made at build time; these entries do nothing.
    for (UINT id = kDebugBuildAllBrowsers; id <= kDebugBuildClipartBrowsers; ++id)
        frame.SetFrameHandler(id, {[] {}, {}});
    frame.SetFrameHandler(kDebugThumbnailTemplates, {[&frame] { BuildPageWizards(frame); }, {}});
}
