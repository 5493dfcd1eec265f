// What an item on a gallery page needs to be dragged out: the makers of the transfer
// data kinds (format items, special items, special effects, page templates, picture
// files, page objects, and the selection a group of the user's own gallery hands on) and
// what the gallery tab that shows the item answers about itself. The gallery tab is a
// class of the galleries; items hand it on unopened.
//
// The galleries install the makers and the editor its selection transfer at start-up.
// Without them the default works headless: no maker makes anything, so nothing is
// dragged, and a tab has no folder and content kind 0.
#pragma once

#include "objects/EditorServices.h"
#include "platform/Geometry.h"

#include <QString>
#include <memory>
#include <vector>

class CBrowserTabInfo;
class CFolioObj;

namespace transfer_services {

class IDataSourceMakers {
  public:
    virtual ~IDataSourceMakers() = default;

    // What the tab answers: its content kind (6 is the user's own collection) and folder.
    virtual int GetTabContentKind(const CBrowserTabInfo* tab) const = 0;
    virtual QString GetTabFolder(const CBrowserTabInfo* tab) const = 0;

    // Each maker returns nullptr when its kind of transfer does not apply to the keyword.
    // A colour, graphical alphabet or font item (transfer kind 4).
    virtual std::unique_ptr<IDataSource> MakeFormatTransfer(const CBrowserTabInfo* tab,
                                                            const CRect& remoteRect, const QString& keyword,
                                                            const QString& argument) = 0;
    // A special item: site index, modification date, slide show and the like.
    virtual std::unique_ptr<IDataSource>
    MakeSpecialItemTransfer(const QString& keyword, const QString& argument, CFolioObj& object) = 0;
    // A special effect (transfer kind 6).
    virtual std::unique_ptr<IDataSource> MakeEffectTransfer(const QString& keyword,
                                                            const QString& argument) = 0;
    // A page template (transfer kind 5).
    virtual std::unique_ptr<IDataSource>
    MakePageTemplateTransfer(const CBrowserTabInfo* tab, const QString& keyword, const QString& argument) = 0;
    // A picture file (transfer kind 3), put on the clipboard.
    virtual std::unique_ptr<IDataSource> MakePictureFileTransfer(const CBrowserTabInfo* tab,
                                                                 const CRect& remoteRect, const QString& path,
                                                                 int extra) = 0;
    // The page object itself (transfer kind 1).
    virtual std::unique_ptr<IDataSource> MakeObjectTransfer(const CBrowserTabInfo* tab, const CRect& bounds,
                                                            CFolioObj& object, int extra) = 0;
};

IDataSourceMakers& Makers();
// Not owned; nullptr restores the default.
void InstallMakers(IDataSourceMakers* makers);

// The page editor's selection transfer (transfer kind 2), for a group of the user's own
// gallery whose objects travel together. Headless there is none and nothing is made.
class ISelectionTransferMaker {
  public:
    virtual ~ISelectionTransferMaker() = default;
    // The objects (not taken over) with their bounds, put on the clipboard; the data
    // source of the same transfer, or nullptr.
    virtual std::unique_ptr<IDataSource> MakeSelectionTransfer(const std::vector<CFolioObj*>& objects,
                                                               const CRect& bounds) = 0;
};

// nullptr while none is installed.
ISelectionTransferMaker* SelectionTransferMaker();
// Not owned; nullptr removes it.
void InstallSelectionTransferMaker(ISelectionTransferMaker* maker);

} // namespace transfer_services
