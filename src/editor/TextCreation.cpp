/*
 * Makes text objects and letter pictures and puts them on the view's page through its undo
 * history. The text routines first build their objects off the page, with the page set as
 * document, and load or prepare the text; whatever fails is dropped there, before the page is
 * touched. The finished objects then go to AddNewObjectsWithUndo, which ends editing, stores one
 * group of add steps and afterwards selects the objects. The Graphical Alphabet composes one
 * picture from letter files and adds it as a graphic object through a single add step of its own.
 */
#include "editor/TextCreation.h"

#include "documents/FolioDoc.h"
#include "editor/ActionGroup.h"
#include "editor/ArrangeCommands.h"
#include "editor/ObjectActions.h"
#include "editor/PageSelection.h"
#include "editor/UndoManager.h"
#include "objects/DrawRect.h"
#include "objects/GraphicObject.h"
#include "platform/StringTable.h"
#include "text/TextObject.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeData>

namespace text_creation {

namespace {

constexpr int kContentKindText = 10;

// The object belongs to the caller and is not on the page yet. Its document is set before the edit
// control is made; a null fontSpec asks for no particular font.
std::unique_ptr<CTextObject> NewTextObject(ITextCreationView& view, CPoint point, CSize size,
                                           const QString* fontSpec)
{
    auto object = std::make_unique<CTextObject>(CRect(point, size));
    object->SetDocument(view.GetTextPage());
    object->CreateEditControl(view.TextView(), point.x, point.y, size.cx, size.cy, fontSpec);
    return object;
}

// A file of the folder by name, letter case ignored.
QString FindInFolder(const QString& folder, const QString& name)
{
    // The exact name wins; only when it is missing is the folder listed and the first match in any
    // letter case taken. An empty string means there is none.
    const QDir dir(folder);
    if (dir.exists(name))
        return dir.filePath(name);
    for (const QString& entry : dir.entryList(QDir::Files))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return QString();
}

QImage LetterPicture(const QString& folder, QChar letter)
{
    // The underscore keeps small letters apart from capitals, which the lookup could not do since
    // it ignores case: 'A' is sought as "A.bmp" and 'a' as "_a.bmp".
    const QString name = letter.isUpper() ? QString(letter) + QStringLiteral(".bmp")
                                          : QStringLiteral("_") + letter + QStringLiteral(".bmp");
    // Names on the folder may differ in case from what we look for ("A.BMP", "_a.Bmp").
    const QString path = FindInFolder(folder, name);
    if (path.isEmpty())
        return QImage();
    // The 32-bit format lets the composer read each row as QRgb values. A file that cannot be read
    // gives a null image, which the conversion leaves null.
    return QImage(path).convertToFormat(QImage::Format_RGB32);
}

} // namespace

// Takes over the objects. With an empty list, no page or no history it returns at once, and the
// objects are destroyed with the argument.
void AddNewObjectsWithUndo(ITextCreationView& view, std::vector<std::unique_ptr<CTextObject>> objects,
                           bool keepEditing, UINT oneNameId, UINT severalNameId)
{
    CFolioDoc* page = view.GetTextPage();
    CUndoManager* history = page ? CUndoManager::Of(*page) : nullptr;
    if (objects.empty() || !history)
        return;
    view.EndTextEditing();
    std::vector<CTextObject*> added;
    const QString name = LoadString(objects.size() == 1 ? oneNameId : severalNameId);
    auto group = std::make_unique<CActionGroup>(page, name);
    for (std::unique_ptr<CTextObject>& object : objects) {
        object->GetContentProps().Set(kContentKindText, 0);
        // The raw pointer is kept because ownership moves into the add step on the next line,
        // while the object is still needed for the selection below.
        added.push_back(object.get());
        group->AddAction(std::make_unique<CAddObjectAction>(std::move(object), QString()), true);
    }
    // A text near the page's top or left edge shifts every object to keep the margins:
    // that shift is part of the step, so Undo puts the other objects back.
    arrange::StoreGroup(*page, std::move(group), true, nullptr);
    CPageSelection& selection = view.TextSelection();
    selection.DeselectAll();
    // Each object still on the page is opened for editing and added to the selection, and editing
    // ends again except for the last one with keepEditing. Of three objects, the first two are
    // closed and the third stays open.
    for (std::size_t i = 0; i < added.size(); ++i) {
        CTextObject* object = added[i];
        if (page->IndexOf(object) < 0)
            continue;
        view.ActivateTextEdit(object);
        selection.Select(object, true);
        if (!(keepEditing && i + 1 == added.size()))
            view.EndTextEditing();
    }
    page->RecalcPageSize(nullptr, nullptr);
    page->SetModifiedFlag(true);
    page->UpdateAllViews(nullptr, view_hint::kPageSize, nullptr);
}

bool AddTextObjectWithFont(ITextCreationView& view, CPoint point, CSize size, bool keepEditing,
                           const QString& fontSpec)
{
    std::vector<std::unique_ptr<CTextObject>> objects;
    objects.push_back(NewTextObject(view, point, size, &fontSpec));
    AddNewObjectsWithUndo(view, std::move(objects), keepEditing, kAddTextObjectId, kAddTextObjectsId);
    return true;
}

bool AddNewTextObject(ITextCreationView& view, CPoint point, CSize size, bool keepEditing)
{
    std::vector<std::unique_ptr<CTextObject>> objects;
    objects.push_back(NewTextObject(view, point, size, nullptr));
    // An object without an edit control could not be typed into, so it is dropped here and the
    // page and its history stay as they were.
    if (!objects.front()->GetEditCtrl())
        return false;
    AddNewObjectsWithUndo(view, std::move(objects), keepEditing, kInsertTextObjectId, kInsertTextObjectsId);
    return true;
}

bool ImportTextFiles(ITextCreationView& view, CPoint point, bool allowSeveral, ITextCreationDialogs& dialogs)
{
    const QStringList paths = dialogs.ChooseTextFiles(LoadString(kTextFileFilterId), allowSeveral);
    std::vector<std::unique_ptr<CTextObject>> objects;
    for (const QString& path : paths) {
        // The place follows the number of files read so far, not the position in the list, so a
        // skipped file leaves no hole: when the second of three fails, the third gets cascade
        // index 1.
        const CPoint at = GetCascadePoint(point, static_cast<int>(objects.size()));
        auto object = std::make_unique<CTextObject>(
            CRect(at, CSize(CTextObject::kDefaultWidth, CTextObject::kDefaultHeight)));
        object->SetDocument(view.GetTextPage());
        if (object->LoadTextFile(path, view.TextView()))
            objects.push_back(std::move(object));
    }
    // Reached both when the dialog was cancelled and when no chosen file could be read; no undo
    // step is made.
    if (objects.empty())
        return false;
    AddNewObjectsWithUndo(view, std::move(objects), false, kInsertTextObjectId, kInsertTextObjectsId);
    return true;
}

bool IsTextFileName(const QString& path)
{
    // Judged by the name alone, the file is not opened. "Notes.TXT" gives "txt" and is accepted,
    // while a name without a dot or ending in one is refused.
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot < 0 || dot + 1 >= path.size())
        return false;
    const QString extension = path.mid(dot + 1).toLower();
    return extension == u"txt" || extension == u"rtf" || extension == u"htm" || extension == u"html";
}

namespace {

// A new text object of the default size at the point, filled by the loader and added with
// its undo action; false (and nothing added) when the loader fails.
template <class Loader>
bool AddLoadedTextObject(ITextCreationView& view, CPoint point, UINT singleId, UINT manyId, Loader load)
{
    auto object = std::make_unique<CTextObject>(
        CRect(point, CSize(CTextObject::kDefaultWidth, CTextObject::kDefaultHeight)));
    object->SetDocument(view.GetTextPage());
    if (!load(*object))
        return false;
    std::vector<std::unique_ptr<CTextObject>> objects;
    objects.push_back(std::move(object));
    AddNewObjectsWithUndo(view, std::move(objects), false, singleId, manyId);
    return true;
}

} // namespace

bool AddTextObjectFromFile(ITextCreationView& view, CPoint point, const QString& path)
{
    return AddLoadedTextObject(
        view, point, kInsertTextObjectId, kInsertTextObjectsId,
        [&](CTextObject& object) { return object.LoadTextFile(path, view.TextView()); });
}

bool AddTextObjectFromData(ITextCreationView& view, CPoint point, const QMimeData* data)
{
    return AddLoadedTextObject(
        view, point, kPasteTextObjectId, kPasteTextObjectsId,
        [&](CTextObject& object) { return object.LoadFromDataObject(data, view.TextView()); });
}

// Works in two passes: the first finds each letter's place and the total size, the second copies
// the pixels.
QImage ComposeGraphicalAlphabet(const QString& folder, const QString& message)
{
    // "i.bmp" (the I, whatever the case of its name) gives the width of a gap.
    const QImage gapPicture(FindInFolder(folder, QStringLiteral("i.bmp")));
    // Without a gap picture the gap is 0 wide, so the letters simply close up.
    const int gap = gapPicture.isNull() ? 0 : gapPicture.width();
    struct Placed {
        QImage picture;
        int x;
    };
    std::vector<Placed> letters;
    int x = 0;
    int height = 0;
    int end = 0;
    for (QChar c : message) {
        if (!c.isLetter()) {
            x += gap;
            continue;
        }
        const QImage picture = LetterPicture(folder, c);
        if (picture.isNull()) {
            // A letter the alphabet lacks leaves a gap where it would stand.
            x += gap;
            continue;
        }
        letters.push_back({picture, x});
        x += picture.width();
        // Only a letter moves the right end, so gaps at the end add no width. With a gap of 5 and
        // an A 20 wide, "A A " places the letters at 0 and 25 and ends at 45, though x goes on to
        // 50.
        end = x;
        height = std::max(height, picture.height());
    }
    if (letters.empty() || end <= 0 || height <= 0)
        return QImage();
    QImage composed(end, height, QImage::Format_RGB32);
    if (composed.isNull())
        return QImage();
    // A new QImage holds undefined pixels, so the gaps and the space under shorter letters must be
    // filled. All letters start at row 0 and are thus aligned at the top.
    composed.fill(qRgb(255, 255, 255));
    const QRgb white = qRgb(255, 255, 255);
    for (const Placed& letter : letters) {
        for (int py = 0; py < letter.picture.height(); ++py) {
            const auto* in = reinterpret_cast<const QRgb*>(letter.picture.constScanLine(py));
            auto* out = reinterpret_cast<QRgb*>(composed.scanLine(py));
            // Setting the top byte to FF on both sides makes the comparison depend on the colour
            // alone.
            for (int px = 0; px < letter.picture.width(); ++px)
                if ((in[px] | 0xFF000000) != white)
                    out[letter.x + px] = in[px] | 0xFF000000;
        }
    }
    return composed;
}

bool AddGraphicalAlphabetText(ITextCreationView& view, CPoint point, const QString& folder,
                              ITextCreationDialogs& dialogs)
{
    CFolioDoc* page = view.GetTextPage();
    CUndoManager* history = page ? CUndoManager::Of(*page) : nullptr;
    QString message;
    // The history is tested first, so the user is not asked for a message that could not be
    // placed.
    if (!history || !dialogs.AskGraphicalAlphabetMessage(message))
        return false;
    const QImage picture = ComposeGraphicalAlphabet(folder, message.left(kMessageLimit));
    if (picture.isNull())
        return false;
    auto object = std::make_unique<CGraphicObject>();
    if (object->SetFromBitmap(picture) != CGraphicObject::kSuccess)
        return false;
    object->SetDocument(page);
    CRect rect(point, CSize(picture.width(), picture.height()));
    // A picture wider than the page is narrowed to the page width less the margins: 900 on a page
    // of 600 with margins of 72 becomes 528. The lower limit of 1 keeps the rectangle from
    // becoming empty or reversed.
    const int pageWidth = page->GetPageSize().cx;
    if (rect.Width() > pageWidth)
        rect.right = rect.left + std::max(1, pageWidth - page->GetMargins().cx);
    object->MoveTo(rect);
    object->GetContentProps() = CContentProps{};
    CFolioObj* added = object.get();
    view.EndTextEditing();
    history->AddAction(std::make_unique<CAddObjectAction>(std::move(object), LoadString(kAddFromGalleryId)),
                       true);
    // The history owns the object by now; it is selected only if the step really left it on the
    // page.
    view.TextSelection().DeselectAll();
    if (page->IndexOf(added) >= 0)
        view.TextSelection().Select(added, false);
    return true;
}

} // namespace text_creation
