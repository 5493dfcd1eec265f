#include "documents/FolioDoc.h"

#include "objects/FolioObj.h"

#include <algorithm>

CFolioDoc::CFolioDoc() = default;

CFolioDoc::~CFolioDoc()
{
    // Objects outlive nothing of the page: unbind them before they go.
    for (auto& object : m_objects)
        object->SetDocument(nullptr);
}

void CFolioDoc::AddUpdateRect(const CRect& rect)
{
    CRect normal = rect;
    normal.NormalizeRect();
    if (m_rectUpdate.IsRectEmpty())
        m_rectUpdate = normal;
    else
        m_rectUpdate.UnionRect(m_rectUpdate, normal);
}

void CFolioDoc::AddView(IFolioDocView* view)
{
    if (view && std::find(m_views.begin(), m_views.end(), view) == m_views.end())
        m_views.push_back(view);
}

void CFolioDoc::RemoveView(IFolioDocView* view)
{
    std::erase(m_views, view);
}

void CFolioDoc::UpdateAllViews(IFolioDocView* sender, long hint, CObject* hintObject)
{
    // A view may remove itself while it is told.
    const std::vector<IFolioDocView*> views = m_views;
    for (IFolioDocView* view : views)
        if (view != sender && std::find(m_views.begin(), m_views.end(), view) != m_views.end())
            view->OnUpdate(sender, hint, hintObject);
}

int CFolioDoc::AddObject(std::unique_ptr<CFolioObj> object)
{
    if (!object)
        return -1;
    CFolioObj& added = *object;
    m_objects.push_back(std::move(object));
    added.SetDocument(this);
    added.Invalidate();
    return static_cast<int>(m_objects.size()) - 1;
}

std::unique_ptr<CFolioObj> CFolioDoc::RemoveObject(CFolioObj* object)
{
    auto it = std::find_if(m_objects.begin(), m_objects.end(),
                           [object](const std::unique_ptr<CFolioObj>& held) { return held.get() == object; });
    if (it == m_objects.end())
        return nullptr;
    std::unique_ptr<CFolioObj> removed = std::move(*it);
    m_objects.erase(it);
    removed->Invalidate();
    removed->SetDocument(nullptr);
    return removed;
}
