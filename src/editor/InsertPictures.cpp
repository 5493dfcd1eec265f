// The insertion of pictures into a page and its history step.
#include "editor/InsertPictures.h"

#include "documents/FolioDoc.h"
#include "editor/ActionGroup.h"
#include "editor/ObjectActions.h"
#include "editor/PageSelection.h"
#include "editor/UndoManager.h"
#include "imaging/LeadBitmap.h"
#include "imaging/Scanner.h"
#include "objects/BackgroundObject.h"
#include "objects/GraphicObject.h"
#include "objects/PictureInsertion.h"
#include "platform/StringTable.h"

using namespace insert_pictures;

// Takes ownership of the objects and puts them on the page by one of three routes: a background
// step, a single add step, or a group of add steps. Without a history the page is changed directly
// and no view is told or selection made.
bool InsertGraphicObjects(CPageSelection& selection, const CContentProps& props,
                          std::vector<std::unique_ptr<CGraphicObject>> objects, UINT oneId, UINT manyId,
                          UINT backgroundId)
{
    CFolioDoc* page = selection.GetDocument();
    // Null entries go first, so the later front() calls and the choice between one and several
    // rest on real objects.
    std::erase_if(objects, [](const auto& object) { return !object; });
    if (!page || objects.empty())
        return false;
    CUndoManager* history = CUndoManager::Of(*page);
    if (!history) {
        // A page without a history (headless tools) takes the objects as they are.
        if (props.IsKind(picture_insertion::kBackgroundKind)) {
            // Only the first picture's image is copied; the objects themselves are destroyed when
            // the function returns.
            page->GetBackground().CopyImageFrom(*objects.front());
        } else {
            for (auto& object : objects) {
                object->SetContentProps(props);
                page->AddObject(std::move(object), CFolioDoc::kTop);
            }
        }
        page->SetModifiedFlag(true);
        return true;
    }
    auto record = [&](std::unique_ptr<CUndoAction> action) { history->AddAction(std::move(action), true); };

    const bool background = props.IsKind(picture_insertion::kBackgroundKind);
    std::vector<CFolioObj*> added;
    if (background) {
        record(std::make_unique<CSetBackgroundObjectAction>(std::move(objects.front()),
                                                            LoadString(backgroundId)));
    } else if (objects.size() == 1) {
        objects.front()->SetContentProps(props);
        // The plain pointer is taken before the object moves into its action, because
        // objects.front() is empty afterwards and the selection below still needs it.
        added.push_back(objects.front().get());
        record(std::make_unique<CAddObjectAction>(std::move(objects.front()), LoadString(oneId)));
    } else {
        // The group makes several pictures one undo step. Its inner actions need no name, since
        // the group carries the one shown.
        auto group = std::make_unique<CActionGroup>(page, LoadString(manyId));
        for (auto& object : objects) {
            object->SetContentProps(props);
            added.push_back(object.get());
            group->AddAction(std::make_unique<CAddObjectAction>(std::move(object), QString()), true);
        }
        // Passed with false, unlike the inner actions: they already took effect as they joined the
        // group, and performing it again would add the objects twice.
        history->AddAction(std::move(group), false);
    }
    page->SetModifiedFlag(true);
    page->UpdateAllViews(nullptr, view_hint::kPageSize, nullptr);
    if (!background) {
        selection.DeselectAll();
        // Each pointer is looked up on the page first, so an object that did not get there is not
        // selected.
        for (CFolioObj* object : added)
            if (page->IndexOf(object) >= 0)
                selection.Select(object, true);
    }
    return true;
}

// Loads every file before the page is touched, so all the pictures that could be read share one
// history step. If none could, the empty list makes InsertGraphicObjects return false.
bool InsertPicturesFromPaths(CPageSelection& selection, const CContentProps& props, const CPoint& origin,
                             const QStringList& paths)
{
    std::vector<std::unique_ptr<CGraphicObject>> objects;
    for (const QString& path : paths) {
        // The cascade index counts pictures loaded so far, not paths tried, so an unreadable file
        // leaves no gap: with the second of three files failing, the third gets index 1.
        const CPoint at = GetCascadePoint(origin, static_cast<int>(objects.size()));
        if (auto object = LoadGraphicFromFile(props, CRect(at.x, at.y, at.x, at.y), path))
            objects.push_back(std::move(object));
    }
    return InsertGraphicObjects(selection, props, std::move(objects), kInsertOneId, kInsertManyId,
                                kSetBackgroundId);
}

bool InsertPicturesFromFiles(CPageSelection& selection, const CContentProps& props, const CPoint& origin,
                             bool multiple, IPictureFileChooser& chooser)
{
    QStringList paths = chooser.ChoosePictureFiles(multiple);
    // A chooser may return several paths even when asked for one; only the first is kept then.
    if (!multiple && paths.size() > 1)
        paths = paths.mid(0, 1);
    return !paths.isEmpty() && InsertPicturesFromPaths(selection, props, origin, paths);
}

bool InsertPictureFromFile(CPageSelection& selection, const CContentProps& props, const CPoint& point,
                           const QString& path)
{
    return InsertPicturesFromPaths(selection, props, point, {path});
}

bool PastePicture(CPageSelection& selection, const CContentProps& props, const CPoint& point,
                  const QMimeData* data)
{
    auto object = std::make_unique<CGraphicObject>(CRect(point.x, point.y, point.x, point.y),
                                                   CGraphicObject::kNoResource);
    // A failed paste returns before the page or its history is touched, and the new object is
    // simply destroyed.
    if (!object->PasteFrom(data))
        return false;
    std::vector<std::unique_ptr<CGraphicObject>> objects;
    objects.push_back(std::move(object));
    return InsertGraphicObjects(selection, props, std::move(objects), kPasteOneId, kPasteManyId,
                                kPasteBackgroundId);
}

namespace {

// Shows the status's message; true when the scan may go on.
bool Report(ScanStatus status)
{
    // The message and the result are separate: an id of 0 shows nothing, yet any status other than
    // Good still stops the scan.
    if (const UINT id = ScanStatusMessageId(status))
        picture_insertion::ShowError(LoadString(id));
    return status == ScanStatus::Good;
}

} // namespace

bool InsertPictureFromScan(CPageSelection& selection, const CContentProps& props, IScanner& scanner)
{
    // A source must be selected before anything is acquired, and each stage reports its own
    // failure.
    if (!Report(scanner.SelectSource()))
        return false;
    auto bitmap = std::make_unique<CLeadBitmap>();
    if (!Report(scanner.Acquire(*bitmap)))
        return false;
    // The starting frame is 90 units a side, from (10, 10) to (100, 100).
    auto object = std::make_unique<CGraphicObject>(
        CRect(kScanOrigin.x, kScanOrigin.y, kScanOrigin.x + 90, kScanOrigin.y + 90),
        CGraphicObject::kNoResource);
    if (object->SetImage(std::move(bitmap)) != CGraphicObject::kSuccess)
        return false;
    std::vector<std::unique_ptr<CGraphicObject>> objects;
    objects.push_back(std::move(object));
    return InsertGraphicObjects(selection, props, std::move(objects), kInsertOneId, kInsertManyId,
                                kSetBackgroundId);
}
