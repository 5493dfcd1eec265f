// What page objects ask of the page editor: the view's coordinate conversion, the object
// property sheet and the drag of transfer data. The editor implements these; page objects
// and tests use only the interfaces, so the model stays headless.
#pragma once

#include "platform/Geometry.h"
#include "platform/Types.h"

#include <QString>
#include <memory>
#include <vector>

class CFolioObj;
class QWidget;

// The page view as page objects see it: page coordinates to client pixels and back.
class IFolioView {
  public:
    virtual ~IFolioView() = default;
    // Page coordinates to client pixels, in place.
    virtual void DocToClient(CPoint& point) const = 0;
    // Client pixels to page coordinates, in place.
    virtual void ClientToDoc(CRect& rect) const = 0;
};

// One page of an object property sheet, as the object that adds it sees it.
class IObjectPropertyPage {
  public:
    virtual ~IObjectPropertyPage() = default;
    // Whether the page shows a Help button.
    virtual bool HasHelp() const = 0;
    virtual void SetHasHelp(bool help) = 0;
};

using PropertyPageArray = std::vector<std::unique_ptr<IObjectPropertyPage>>;

// The page an object asks for: the dialog that the property sheet makes for it (by its
// dialog id, e.g. 263 General) and, for a page that opens files, the string id of its
// file filter. The sheet builds the page's controls; objects name pages only.
class CPropertyPageRef : public IObjectPropertyPage {
  public:
    explicit CPropertyPageRef(UINT dialogId, UINT filterId = 0) : m_nDialogId(dialogId), m_nFilterId(filterId)
    {
    }
    bool HasHelp() const override { return m_bHelp; }
    void SetHasHelp(bool help) override { m_bHelp = help; }
    UINT GetDialogId() const { return m_nDialogId; }
    UINT GetFilterId() const { return m_nFilterId; }

  private:
    UINT m_nDialogId;
    UINT m_nFilterId;
    bool m_bHelp = true;
};

// The dialog ids of the object property pages.
namespace property_page {
constexpr UINT kGeneral = 263;
constexpr UINT kSound = 264;
constexpr UINT kLink = 265;
constexpr UINT kGraphic = 266;
constexpr UINT kText = 267;
constexpr UINT kBackground = 268;
constexpr UINT kBackgroundSound = 269;
constexpr UINT kObjectHTML = 327;
constexpr UINT kPageHTML = 329;
constexpr UINT kHTMLContent = 330;
constexpr UINT kPlaceHolder = 332;
constexpr UINT kAttachedFiles = 333;
constexpr UINT kAnimation = 405;
// The file filter of the HTML object's Attached Files page.
constexpr UINT kAllFilesFilter = 61449;
} // namespace property_page

// Runs the object property sheet.
class IObjectPropertySheets {
  public:
    virtual ~IObjectPropertySheets() = default;
    // Builds the sheet with the caption string and the parent, without a Help button, adds
    // the pages in order and runs it modally for the object under the title (the name of
    // the undo step its changes make). Returns the dialog result.
    virtual int DoModalForObject(CFolioObj& object, UINT captionId, const QString& title,
                                 PropertyPageArray& pages, QWidget* parent) = 0;
};

// Data offered for the clipboard or a drag; the transfer data of the editor.
class IDataSource {
  public:
    virtual ~IDataSource() = default;
};

// Drop effects of a drag.
constexpr DWORD kDropEffectNone = 0;
constexpr DWORD kDropEffectCopy = 1;
constexpr DWORD kDropEffectMove = 2;
constexpr DWORD kDropEffectScroll = 0x80000000u;

class IDragDrop {
  public:
    virtual ~IDragDrop() = default;
    // Runs a drag of the data with the allowed effects; returns the effect that happened.
    virtual DWORD DoDragDrop(IDataSource& source, DWORD allowedEffects) = 0;
};

namespace services {

// The installed property sheets, or nullptr while none is installed (headless: objects
// then show nothing).
IObjectPropertySheets* PropertySheets();
void InstallPropertySheets(IObjectPropertySheets* sheets);

// The installed drag service, or nullptr (headless: no drag starts).
IDragDrop* DragDrop();
void InstallDragDrop(IDragDrop* dragDrop);

} // namespace services
