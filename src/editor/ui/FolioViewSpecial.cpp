// The page view's drop of special gallery items.
#include "editor/SpecialItemDrop.h"
#include "editor/ui/FolioView.h"

bool CFolioView::DropSpecialItem(CTransferData& item, CPoint pagePoint)
{
    return InsertSpecialItem(&item, m_selection, pagePoint);
}
