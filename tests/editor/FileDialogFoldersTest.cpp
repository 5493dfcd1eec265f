// The editor's open-file dialogs (text files, pictures): each starts in the user's folder
// for its kind of file, finds files whose extension is in upper case, and remembers the
// folder of the file chosen for the next time.
#include "common/UserPreferences.h"
#include "editor/TextCreation.h"
#include "editor/ui/PictureFileDialog.h"
#include "editor/ui/TextCreationDialogs.h"
#include "platform/StringTable.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

namespace {

using EFileFolder = CUserPreferences::EFileFolder;

// The patterns of a dialog filter ("Text (*.txt *.TXT)" gives *.txt and *.TXT).
QStringList PatternsOf(const QString& filter)
{
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("\\(([^()]*)\\)$")).match(filter);
    return match.hasMatch() ? match.captured(1).split(u' ', Qt::SkipEmptyParts) : QStringList();
}

// What the dialog showed when it came up.
struct SShown {
    QString folder;
    QStringList listed;   // the files of the folder its first filter lets through
    bool ownList = false; // its own file list (a desktop's dialog may match in one case only)
};

// Answers the next modal file dialog: notes what it shows in the folder, then chooses the file.
void ChooseWhenShown(const QString& folder, const QString& file, SShown& shown)
{
    QTimer::singleShot(0, [folder, file, &shown] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shown.folder = dialog->directory().absolutePath();
        QDir listing(folder);
        listing.setFilter(dialog->filter() | QDir::Files);
        listing.setNameFilters(PatternsOf(dialog->nameFilters().value(0)));
        shown.listed = listing.entryList();
        shown.ownList = dialog->testOption(QFileDialog::DontUseNativeDialog);
        dialog->selectFile(QDir(folder).filePath(file));
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

TEST(FileDialogFoldersTest, EachChooserStartsInItsFolderFindsUpperCaseNamesAndRemembersTheFolder)
{
    struct SChooser {
        const char* name;
        EFileFolder kind;
        const char* file; // its extension in upper case
        std::function<QStringList()> choose;
    };
    const SChooser choosers[] = {
        {"text files", EFileFolder::Documents, "README.TXT",
         [] {
             return CTextCreationDialogs(nullptr).ChooseTextFiles(
                 LoadString(text_creation::kTextFileFilterId), false);
         }},
        {"pictures", EFileFolder::Pictures, "UPPER.GIF",
         [] { return CPictureFileDialogChooser(nullptr).ChoosePictureFiles(false); }},
    };
    CUserPreferences& preferences = CUserPreferences::Instance();
    for (const SChooser& chooser : choosers) {
        SCOPED_TRACE(chooser.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString start = dir.filePath(QStringLiteral("start"));
        const QString files = dir.filePath(QStringLiteral("files"));
        ASSERT_TRUE(QDir().mkpath(start));
        ASSERT_TRUE(WriteFile(QDir(files).filePath(QString::fromLatin1(chooser.file)), QByteArray("GIF89a")));
        const QString before = preferences.StartFolder(chooser.kind);
        preferences.RememberFolder(chooser.kind, QDir(start).filePath(QStringLiteral("x")));

        SShown shown;
        ChooseWhenShown(files, QString::fromLatin1(chooser.file), shown);
        const QStringList chosen = chooser.choose();
        EXPECT_EQ(shown.folder, start);
        EXPECT_EQ(shown.listed, QStringList{QString::fromLatin1(chooser.file)});
        EXPECT_TRUE(shown.ownList);
        EXPECT_EQ(chosen, QStringList{QDir(files).filePath(QString::fromLatin1(chooser.file))});
        EXPECT_EQ(preferences.StartFolder(chooser.kind), files);

        preferences.RememberFolder(chooser.kind, QDir(before).filePath(QStringLiteral("x")));
    }
}

} // namespace
