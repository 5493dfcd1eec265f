/*
 * Runs single page operations without a window: copying to and pasting from a folder, saving as a
 * graphic, printing to PDF and applying an effect. The commands that start from a site file load
 * their page through ReadPage, while PasteFolder builds a fresh page from the files CopyPage
 * writes. Printing, saving and effects report through the installed editor shell, so a CToolShell
 * has to be alive while they run. Failures come back as false, with a text where the caller passed
 * an error string.
 */
#include "PageCommands.h"

#include "documents/FolioDoc.h"
#include "documents/WebSiteDoc.h"
#include "editor/EditorShell.h"
#include "editor/SpecialEffects.h"
#include "editor/TransferData.h"
#include "editor/UndoManager.h"
#include "editor/ui/FolioView.h"
#include "editor/ui/PagePrinting.h"
#include "objects/FolioObj.h"
#include "platform/Exceptions.h"
#include "platform/Storage.h"

#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPrinter>
#include <QTextStream>

#include <memory>

namespace sitetool {

namespace {

const char* const kFormats[] = {transfer_format::kHeader, transfer_format::kItem, transfer_format::kObjects,
                                transfer_format::kPicture};

// A slash in a format name would act as a folder separator, so it becomes an underscore. CopyPage
// and PasteFolder both take their names from here, which keeps the two in step.
QString FileFor(const QString& folder, const char* format)
{
    return QDir(folder).filePath(QString::fromLatin1(format).replace(QLatin1Char('/'), QLatin1Char('_')));
}

// Returns null, with the reason in error when given, if the site record is missing, the number is
// outside 1 to the page count, the page cannot be read or the storage code throws.
std::unique_ptr<CFolioDoc> ReadPage(const QString& site, int number, QString* error)
{
    // Pages read here keep a history, so that a pasted or changed page records its steps.
    CUndoManager::InstallAsPageHistory();
    try {
        std::unique_ptr<CRootStorage> root = StgOpenStorage(site, CWebSiteDoc::kModeOpenReadOnly);
        CWebSiteDoc doc;
        if (!doc.ReadSiteInfo(*root) || number < 1 || number > doc.GetPageCount()) {
            if (error)
                *error = QStringLiteral("no page %1").arg(number);
            return nullptr;
        }
        // Pages are numbered from 1 for the user but entries from 0. The returned page outlives
        // both root and doc, which end with this block.
        std::unique_ptr<CFolioDoc> page =
            doc.ReadPageStream(*root, doc.GetPageEntry(number - 1)->m_strStorageName);
        if (!page && error)
            *error = QStringLiteral("page %1 cannot be read").arg(number);
        return page;
    } catch (const CException& e) {
        if (error)
            *error = e.GetErrorMessage();
        return nullptr;
    }
}

// Messages of the printing and saving code go to the error text.
class CToolShell : public IEditorShell {
  public:
    // Installs itself for its lifetime. The destructor installs null rather than an earlier shell,
    // so two of these must not overlap.
    explicit CToolShell(QString* error) : m_error(error) { services::InstallEditorShell(this); }
    ~CToolShell() override { services::InstallEditorShell(nullptr); }
    void ReportError(const QString& message) override
    {
        if (m_error)
            *m_error = message;
    }
    QString GetSaveFileName(const QString&, const QString&) override { return {}; }
    bool AskFitOnOneSheet(bool) override { return !actualSize; }
    bool ChooseColor(COLORREF&) override { return false; }
    bool actualSize = false;

  private:
    QString* m_error;
};

} // namespace

bool CopyPage(const QString& site, int number, const QString& folder, QString* error)
{
    std::unique_ptr<CFolioDoc> page = ReadPage(site, number, error);
    if (!page)
        return false;
    std::vector<CFolioObj*> objects;
    for (const auto& object : page->GetObjectList())
        objects.push_back(object.get());
    // The transfer data is given plain pointers; the page keeps ownership and stays alive until
    // the function returns.
    const auto data = CSelectionTransferData(objects, nullptr).MakeMimeData();
    for (const char* format : kFormats) {
        QFile file(FileFor(folder, format));
        // A format the data lacks yields an empty array, and writing zero bytes is no failure, so
        // an empty file is left for it.
        if (!file.open(QIODevice::WriteOnly) || file.write(data->data(QString::fromLatin1(format))) < 0) {
            if (error)
                *error = QStringLiteral("%1 cannot be written").arg(file.fileName());
            return false;
        }
    }
    return true;
}

bool PasteFolder(const QString& folder, QString& out, QString* error)
{
    QMimeData data;
    for (const char* format : kFormats) {
        QFile file(FileFor(folder, format));
        // A file that cannot be opened just leaves its format out; CreateTransferData then decides
        // whether the rest is enough.
        if (file.open(QIODevice::ReadOnly))
            data.setData(QString::fromLatin1(format), file.readAll());
    }
    std::unique_ptr<CTransferData> item = CreateTransferData(&data);
    if (!item) {
        if (error)
            *error = QStringLiteral("no transfer data in %1").arg(folder);
        return false;
    }
    CUndoManager::InstallAsPageHistory();
    CFolioDoc page;
    page.SetAutoResize(false);
    CFolioView view(&page);
    view.PasteObjects(*item, 140, nullptr);
    QTextStream text(&out);
    text << "kind " << item->GetKind() << ", objects " << page.GetObjectList().size() << '\n';
    for (const auto& object : page.GetObjectList()) {
        const CRect r = object->GetBounds(false);
        text << object->GetRuntimeClass()->m_lpszClassName << " (" << r.left << ", " << r.top << ", "
             << r.right << ", " << r.bottom << ") " << object->GetName() << '\n';
    }
    return true;
}

bool PageGraphic(const QString& site, int number, const QString& bmp, QString* error)
{
    std::unique_ptr<CFolioDoc> page = ReadPage(site, number, error);
    const CToolShell shell(error);
    // If the page was not read, the && stops before saving and the text ReadPage set remains.
    return page && SavePageAsGraphic(*page, bmp);
}

bool PagePrint(const QString& site, int number, const QString& pdf, bool actualSize, QString* error)
{
    std::unique_ptr<CFolioDoc> page = ReadPage(site, number, error);
    if (!page)
        return false;
    CToolShell shell(error);
    shell.actualSize = actualSize;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    // The same choice goes to the shell's answer and to this flag, so both agree on fitting to one
    // sheet.
    bool fit = !actualSize;
    return PrintPage(*page, printer, fit);
}

bool PageEffect(const QString& site, int number, const QString& keyword, int x, int y, const QString& bmp,
                QString* error)
{
    std::unique_ptr<CFolioDoc> page = ReadPage(site, number, error);
    if (!page)
        return false;
    const CToolShell shell(error);
    CEffectTransferData item(keyword, QString());
    if (!special_effects::ApplySpecialEffect(item, *page, CPoint(x, y))) {
        // A message already reported through the shell is more specific, so the general one fills
        // in only when the text is empty.
        if (error && error->isEmpty())
            *error = QStringLiteral("the effect did not apply at (%1, %2)").arg(x).arg(y);
        return false;
    }
    return SavePageAsGraphic(*page, bmp);
}

} // namespace sitetool
