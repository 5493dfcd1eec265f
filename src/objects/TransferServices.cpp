/*
 * Supplies the makers of drag transfers, with a default that makes nothing. The two slots differ
 * while nothing is installed: Makers falls back on CNoMakers, so its callers need no check, but
 * SelectionTransferMaker has no default and gives nullptr, which its callers must test for.
 */
#include "objects/TransferServices.h"

#include "platform/ServiceSlot.h"

namespace transfer_services {
namespace {

// Headless: there is nowhere to drag to, so nothing is made.
class CNoMakers : public IDataSourceMakers {
  public:
    // 0 differs from 6, so without galleries no tab passes for the user's own collection.
    int GetTabContentKind(const CBrowserTabInfo*) const override { return 0; }
    QString GetTabFolder(const CBrowserTabInfo*) const override { return {}; }
    // nullptr is also what an installed maker returns for a keyword that is not its kind, so
    // callers need no separate headless case.
    std::unique_ptr<IDataSource> MakeFormatTransfer(const CBrowserTabInfo*, const CRect&, const QString&,
                                                    const QString&) override
    {
        return nullptr;
    }
    std::unique_ptr<IDataSource> MakeSpecialItemTransfer(const QString&, const QString&, CFolioObj&) override
    {
        return nullptr;
    }
    std::unique_ptr<IDataSource> MakeEffectTransfer(const QString&, const QString&) override
    {
        return nullptr;
    }
    std::unique_ptr<IDataSource> MakePageTemplateTransfer(const CBrowserTabInfo*, const QString&,
                                                          const QString&) override
    {
        return nullptr;
    }
    std::unique_ptr<IDataSource> MakePictureFileTransfer(const CBrowserTabInfo*, const CRect&, const QString&,
                                                         int) override
    {
        return nullptr;
    }
    std::unique_ptr<IDataSource> MakeObjectTransfer(const CBrowserTabInfo*, const CRect&, CFolioObj&,
                                                    int) override
    {
        return nullptr;
    }
};

} // namespace

IMPLEMENT_SERVICE(Makers, InstallMakers, IDataSourceMakers, CNoMakers)
IMPLEMENT_SERVICE(SelectionTransferMaker, InstallSelectionTransferMaker, ISelectionTransferMaker)

} // namespace transfer_services
