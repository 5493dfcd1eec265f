#include "objects/TransferServices.h"

namespace transfer_services {
namespace {

// Headless: there is nowhere to drag to, so nothing is made.
class CNoMakers : public IDataSourceMakers {
  public:
    int GetTabContentKind(const CBrowserTabInfo*) const override { return 0; }
    QString GetTabFolder(const CBrowserTabInfo*) const override { return {}; }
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

CNoMakers g_defaultMakers;
IDataSourceMakers* g_makers = nullptr;
ISelectionTransferMaker* g_selectionMaker = nullptr;

} // namespace

IDataSourceMakers& Makers()
{
    return g_makers ? *g_makers : g_defaultMakers;
}

void InstallMakers(IDataSourceMakers* makers)
{
    g_makers = makers;
}

ISelectionTransferMaker* SelectionTransferMaker()
{
    return g_selectionMaker;
}

void InstallSelectionTransferMaker(ISelectionTransferMaker* maker)
{
    g_selectionMaker = maker;
}

} // namespace transfer_services
