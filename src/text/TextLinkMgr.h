// Hyperlinks and anchors over character ranges of a text object.
//
// A CTextHyperLink covers the half-open range [cpMin, cpMax) with either a link or an
// anchor. Record: 32-bit link flag, the link's CHyperLink record when 1, 32-bit link
// enabled, 32-bit anchor flag, the anchor's record when 1, 32-bit cpMin, 32-bit cpMax.
//
// CTextLinkMgr keeps a text object's records in order of cpMin. Record: 32-bit count,
// then each record without a class tag.
//
// Keeping the ranges in step with the text: the text object calls the upkeep calls before
// an edit (OnCharTyped, OnBackspace, BeforeCut, BeforePaste, BeforeInsert); they remove
// the links the edit will cover, with their look. The ranges themselves move once, from
// the engine's change report (OnTextChanged), whoever made the edit: typing, Delete,
// drags, input methods or the spell checker. A removal [s, e) pulls the boundaries inside
// it to s; an insertion at p moves the boundaries after p, so text typed at a link's
// first character joins it and text typed at its end stays outside.
#pragma once

#include "platform/Object.h"
#include "text/RichEditTypes.h"

#include <QString>
#include <memory>
#include <vector>

class CArchive;
class CFolioObj;
class CHyperLink;
class CTextObject;
class IArchiveDocument;

class CTextHyperLink : public CObject {
    DECLARE_SERIAL(CTextHyperLink)
  public:
    // The smallest stored record: three flags and the range.
    static constexpr int kMinRecordBytes = 20;

    CTextHyperLink();
    CTextHyperLink(int cpMin, int cpMax, std::unique_ptr<CHyperLink> link, bool isAnchor);
    ~CTextHyperLink() override;

    void Serialize(CArchive& ar) override;

    bool Contains(int cp) const { return m_cpMin <= cp && cp < m_cpMax; }
    bool HasActiveLink() const { return m_pLink && m_nLinkEnabled != 0; }
    bool HasAnchor() const { return m_pAnchor != nullptr; }
    QString GetHref(int mode) const;
    QString GetAnchorName() const;
    void SetDocument(IArchiveDocument* document);

    CHyperLink* GetLink() const { return m_pLink.get(); }
    CHyperLink* GetAnchor() const { return m_pAnchor.get(); }
    int GetLinkEnabled() const { return m_nLinkEnabled; }
    void SetLinkEnabled(int enabled) { m_nLinkEnabled = enabled; }

    int m_cpMin = 0;
    int m_cpMax = 0;

  private:
    std::unique_ptr<CHyperLink> m_pLink;
    std::unique_ptr<CHyperLink> m_pAnchor;
    int m_nLinkEnabled = 1;
};

class CTextLinkMgr : public CObject {
    DECLARE_SERIAL(CTextLinkMgr)
  public:
    CTextLinkMgr();
    ~CTextLinkMgr() override;

    // Makes the empty array and remembers the owning text object (not owned).
    bool Create(CTextObject* owner);
    CTextObject* GetOwner() const { return m_pOwner; }

    void Serialize(CArchive& ar) override;

    // Covers the selection (or the word at the caret) with a new record.
    bool AddLink(std::unique_ptr<CHyperLink> link, bool isAnchor);
    bool AddLinkRange(int cpMin, int cpMax, std::unique_ptr<CHyperLink> link, bool isAnchor);
    bool AddLinkToWord(std::unique_ptr<CHyperLink> link, bool isAnchor);

    CTextHyperLink* FindLinkAt(int cp) const;
    bool HasLinkInRange(int start, int end) const;
    int GetCount() const { return static_cast<int>(m_links.size()); }
    CTextHyperLink* GetAt(int index) const;

    void RemoveLinksInRange(int start, int end);
    void RemoveAllLinks();

    // Before-edit upkeep (the selection is the one before the edit).
    void OnCharTyped(char16_t character);
    void OnBackspace();
    void BeforePaste();
    void BeforeCut();
    void BeforeInsert(int length);

    // Moves the ranges for an edit of the text: removed characters at position, then
    // added ones there.
    void OnTextChanged(int position, int removed, int added);
    // Every boundary greater than position grows by delta (which may be negative).
    void ShiftLinks(int delta, int position);
    // The text [start, end) went: records inside it go, the rest move.
    void OnRangeDeleted(int start, int end);

    void ShowLinkInfoAt(int cp) const;
    void ShowLinkInfoInRange(int start, int end) const;
    void ShowLinkInfo(int index) const;
    void ReportAnchors() const;

    // The hot spots of an image map over the laid-out text, one per record with an active
    // link or an anchor, moved by (dx, dy): a rectangle for a one-line range, else one
    // closed outline down the right side and up the left. Each carries a copy of the
    // record's link and anchor.
    std::vector<std::unique_ptr<CFolioObj>> CreateImageMapHotSpots(int dx, int dy) const;

  private:
    // Covered by the selection before an edit: removed with their look.
    void RemoveSelected();
    void DropEmpty();

    std::vector<std::unique_ptr<CTextHyperLink>> m_links;
    bool m_bHasArray = false;
    CTextObject* m_pOwner = nullptr;
};
