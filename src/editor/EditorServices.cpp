/*
 * Keeps one process-wide pointer for each editor service, set by an install function and handed
 * back by its getter. The pointers are stored as given and nothing here deletes them. Only picture
 * insertion has a built-in fallback; the other getters return nullptr until something is
 * installed.
 */
#include "editor/EditorServices.h"

#include "documents/FolioDoc.h"
#include "editor/ObjectActions.h"
#include "editor/UndoManager.h"
#include "objects/GraphicObject.h"

namespace services {
namespace {

IObjectPropertySheets* g_propertySheets = nullptr;
IDragDrop* g_dragDrop = nullptr;

// Loads the file into a new picture object and adds it.
class CDefaultPictureFileInserter : public IPictureFileInserter {
  public:
    bool InsertPictureFromFile(CFolioDoc& page, const QString& path, CPoint at) override
    {
        CUndoManager* history = CUndoManager::Of(page);
        auto picture = std::make_unique<CGraphicObject>();
        // The history is tested first, so without one the file is not even read.
        if (!history || !picture->LoadFromFile(path, 0, 0))
            return false;
        picture->MoveTopLeftTo(at);
        return history->AddAction(std::make_unique<CAddObjectAction>(std::move(picture), QString()), true);
    }
};

CDefaultPictureFileInserter g_defaultInserter;
IPictureFileInserter* g_inserter = nullptr;

} // namespace

IPictureFileInserter& PictureFileInserter()
{
    // Installing nullptr brings the built-in inserter back.
    return g_inserter ? *g_inserter : g_defaultInserter;
}

void InstallPictureFileInserter(IPictureFileInserter* inserter)
{
    g_inserter = inserter;
}

IObjectPropertySheets* PropertySheets()
{
    return g_propertySheets;
}
void InstallPropertySheets(IObjectPropertySheets* sheets)
{
    g_propertySheets = sheets;
}

IDragDrop* DragDrop()
{
    return g_dragDrop;
}
void InstallDragDrop(IDragDrop* dragDrop)
{
    g_dragDrop = dragDrop;
}

} // namespace services
