/*
 * Gathers hot spots on a page of the map's own and writes them as an image map. AddHotSpots takes
 * a shape over or copies the spots of another map, and RecalcBounds then derives the map's
 * position from them. MoveTo does not set that position itself but shifts the spots and has it
 * derived again. While WriteMap runs, each spot in turn is lent to the page being written, so that
 * its link resolves from there, and is then given back.
 */
#include "objects/LinkMap.h"

#include "common/ShellUtils.h"
#include "objects/DrawPoly.h"
#include "objects/DrawRect.h"
#include "objects/HTMLStream.h"
#include "objects/HTMLWriter.h"
#include "platform/Archive.h"

IMPLEMENT_SERIAL(CLinkMap, CFolioObj)

namespace {

bool IsHotSpotShape(const CFolioObj& object)
{
    return dynamic_cast<const CDrawRect*>(&object) || dynamic_cast<const CDrawPoly*>(&object);
}

bool CarriesSomething(const CFolioObj& object)
{
    return object.HasActiveLink() || object.HasAnchor() || object.HasSound();
}

} // namespace

CLinkMap::CLinkMap() : m_pHotSpots(object_page::NewPage())
{
    SetName(MakeUniqueName(QString::fromLatin1(kNamePrefix)));
    m_pHotSpots->SetAutoResize(false);
}

CLinkMap::CLinkMap(int width, int height) : CLinkMap()
{
    m_pHotSpots->SetMinPageSize(width, height);
}

CLinkMap::~CLinkMap()
{
    m_pHotSpots->DeleteContents();
}

void CLinkMap::Serialize(CArchive& ar)
{
    CFolioObj::Serialize(ar);
    m_pHotSpots->Serialize(ar);
    // The stored page may say otherwise: hot spots never move the page's edges.
    m_pHotSpots->SetAutoResize(false);
}

void CLinkMap::MoveTo(const CRect& rect)
{
    const CRect position = GetBounds(false);
    const int dx = rect.left - position.left;
    const int dy = rect.top - position.top;
    if (dx == 0 && dy == 0)
        return;
    for (const auto& spot : m_pHotSpots->GetObjectList())
        spot->MoveBy(dx, dy);
    RecalcBounds();
}

std::unique_ptr<CFolioObj> CLinkMap::Clone(bool keepIdentity)
{
    const CRect position = GetBounds(false);
    auto copy = std::make_unique<CLinkMap>(position.Width(), position.Height());
    // The constructor's fresh name and empty hot-spot page are overwritten here by the stored form
    // of this map, so new names have to be taken after it.
    CopyThroughMemoryInto(*copy);
    if (!keepIdentity) {
        copy->TakeNewName();
        for (const auto& spot : copy->m_pHotSpots->GetObjectList())
            spot->TakeNewName();
    }
    return copy;
}

void CLinkMap::WriteHTML40Content(CHTMLStream& out, const QString&, const QString&, int)
{
    WriteMap(out, 1);
}

void CLinkMap::WriteHTML32Content(CHTMLStream& out, const QString&, const QString&, int)
{
    WriteMap(out, 0);
}

void CLinkMap::AddHotSpots(std::unique_ptr<CFolioObj>& object)
{
    if (!object)
        return;
    if (IsHotSpotShape(*object) && CarriesSomething(*object)) {
        // A copied hot spot's links still name the document of their source, which may be
        // a map that goes before this one: they live on the hot-spot page from now on.
        object->BindLinks(m_pHotSpots.get());
        m_pHotSpots->AddObject(std::move(object));
        RecalcBounds();
        return;
    }
    // Reached with the pointer still full: another map is only read, and a shape that carries
    // nothing fails the cast and stays with the caller.
    if (const auto* map = dynamic_cast<const CLinkMap*>(object.get()))
        AddHotSpotsFrom(*map);
}

void CLinkMap::AddHotSpotsFrom(const CLinkMap& other)
{
    for (const auto& spot : other.m_pHotSpots->GetObjectList()) {
        // A copy that keeps its anchor, under a name of its own.
        std::unique_ptr<CFolioObj> copy = spot->Clone(true);
        copy->TakeNewName();
        AddHotSpots(copy);
    }
}

void CLinkMap::RecalcBounds()
{
    const auto& spots = m_pHotSpots->GetObjectList();
    if (spots.empty())
        return;
    // Boxes (10, 10)-(30, 20) and (50, 5)-(60, 40) give (10, 5)-(60, 40), a page of 50 by 35. The
    // first box seeds the union, so that nothing but the spots counts.
    CRect position;
    bool first = true;
    for (const auto& spot : spots) {
        const CRect bounds = spot->GetBounds(false);
        if (first)
            position = bounds;
        else
            position.UnionRect(position, bounds);
        first = false;
    }
    // Set directly, as MoveTo would shift the very spots that the position was just derived from.
    SetPositionDirect(position);
    m_pHotSpots->SetMinPageSize(position.Width(), position.Height());
    m_pHotSpots->SetPageSize(position.Width(), position.Height());
}

int CLinkMap::GetHotSpotKinds() const
{
    int kinds = 0;
    for (const auto& spot : m_pHotSpots->GetObjectList()) {
        if (spot->HasActiveLink())
            kinds |= kLinkSpots;
        if (spot->HasAnchor())
            kinds |= kAnchorSpots;
        if (spot->HasSound())
            kinds |= kSoundSpots;
    }
    return kinds;
}

void CLinkMap::WriteMap(CHTMLStream& out, int mode)
{
    const auto& spots = m_pHotSpots->GetObjectList();
    if (spots.empty())
        return;
    WriteIndent(out);
    IncHTMLIndent();
    out << "<MAP NAME=\"" << EscapeAttributeValue(GetName()) << "\">";
    WriteNewlines(out, 1);
    for (const auto& spot : spots) {
        // The areas resolve their links against the page being written.
        IObjectPage* own = spot->GetPage();
        const auto restore = [&] {
            spot->SetDocument(own);
            spot->BindLinks(m_pHotSpots.get());
        };
        // ResolveHref compares a link's page with the name of its document, so the links must be
        // bound to the written page for a local anchor to come out as "#" and its name.
        spot->SetDocument(GetPage());
        spot->BindLinks(GetPage());
        try {
            spot->WriteMapArea(out, mode);
        } catch (...) {
            // A failed write must not leave the spot bound to the page being written; the
            // exception then goes on to the caller.
            restore();
            throw;
        }
        restore();
    }
    DecHTMLIndent();
    WriteIndent(out);
    out << "</MAP>";
    WriteNewlines(out, 1);
}
