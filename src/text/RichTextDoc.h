// The container of the items embedded in a text object's text: one CMyRichTextDoc per
// text object and one CMyRichEditCntrItem per item of its engine. Items cannot be
// activated, converted or edited in place here (there is no object server to run them):
// every such request answers that it did nothing. What remains is the bookkeeping: the
// items follow the engine's items when the cache was marked stale, and the modified flag
// is the engine's.
#pragma once

#include "platform/Object.h"
#include "platform/Types.h"

#include <QString>
#include <memory>
#include <vector>

class CArchive;
class CTextObject;
struct CRtfObject;

// What an OLE call answers when the feature does not exist.
constexpr long E_NOTIMPL_RESULT = static_cast<long>(0x80004001u);

class CMyRichEditCntrItem : public CObject {
    DECLARE_SERIAL(CMyRichEditCntrItem)
  public:
    CMyRichEditCntrItem() = default;
    // The item of an engine item, by its id.
    explicit CMyRichEditCntrItem(int itemId) : m_nItemId(itemId) {}

    int GetItemId() const { return m_nItemId; }
    bool IsMarked() const { return m_bMark || m_bLock; }
    void SetMark(bool mark) { m_bMark = mark; }
    void SetLock(bool lock) { m_bLock = lock; }

    bool CanActivate() const { return false; }
    bool ConvertTo(const QString&) { return false; }
    bool ActivateAs(const QString&, const QString&, const QString&) { return false; }
    bool OnChangeItemPosition() { return false; }
    long ShowContainerUI(bool) { return E_NOTIMPL_RESULT; }
    long GetInPlaceContext() { return E_NOTIMPL_RESULT; }
    void SetDrawAspect(int aspect) { m_nAspect = aspect; }
    int GetDrawAspect() const { return m_nAspect; }

  private:
    int m_nItemId = 0;
    bool m_bMark = false;
    bool m_bLock = false;
    int m_nAspect = 1; // content
};

class CMyRichTextDoc {
  public:
    explicit CMyRichTextDoc(CTextObject* owner) : m_pOwner(owner) {}

    CTextObject* GetView() const { return m_pOwner; }
    // The owner's record.
    void Serialize(CArchive& ar);
    bool IsModified() const;
    void SetModifiedFlag(bool modified);
    void SetTitle(const QString& title) { m_strTitle = title; }
    const QString& GetTitle() const { return m_strTitle; }
    // No file and no modified state of its own.
    void SetPathName(const QString&) {}
    void UpdateModifiedFlag() {}

    void InvalidateObjectCache() { m_bObjectCacheInvalid = true; }
    bool IsObjectCacheInvalid() const { return m_bObjectCacheInvalid; }
    // The items, synchronised with the engine first when the cache is stale.
    const std::vector<std::unique_ptr<CMyRichEditCntrItem>>& GetItems();
    void DeleteContents();
    // Closes every item (nothing is active); nothing else to do.
    void PreCloseFrame() {}
    bool IsRichText() const { return m_bRTF; }

  private:
    void SyncItems();

    bool m_bRTF = true;
    CTextObject* m_pOwner; // not owned
    bool m_bObjectCacheInvalid = false;
    QString m_strTitle;
    std::vector<std::unique_ptr<CMyRichEditCntrItem>> m_items;
};
