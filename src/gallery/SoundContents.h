// The Sounds gallery: one named list per sub-folder of the program's "SndFldr", each
// holding that folder's sound files. Entries are dragged onto pages as sound files and
// played on a double-click when both the interface-sound switch and the "PlaySounds"
// preference are on.
//
// The lists are read once, when the tab is populated, and kept until Clear; files added
// later appear when the tab is built again. A missing sound folder gives an empty tab.
#pragma once

#include "gallery/BrowserContents.h"
#include "gallery/LinkLists.h"

#include <memory>
#include <vector>

// Contents whose items are named lists of text entries, addressed by (list, entry).
class CSoundListContents : public CBrowserContents {
  public:
    using CBrowserContents::CBrowserContents;
    ~CSoundListContents() override;

    int GetItemCount() override { return static_cast<int>(m_lists.size()); }
    void SetScrollPosition(int position) override { m_nScroll = position; }
    int GetScrollPosition() override { return m_nScroll; }
    // A list row: the entry's text in the font of its kind, clipped to the row.
    void DrawItem(QPainter& painter, const CRect& rect, int item, int flags,
                  const ListDrawInfo* info) override;
    // By sort level, then by the byte values of the texts.
    int CompareItems(int item, int entry1, int entry2) override;
    QString GetListName(int item) override;
    QString GetEntryText(int item, int entry) override;
    int GetEntryCount(int item) override;
    void Clear() override;
    void Show() override;
    void Hide() override {}

    // Nothing when out of range.
    CLinkList* GetList(int item) const;

  protected:
    std::vector<std::unique_ptr<CLinkList>>& Lists() { return m_lists; }
    CLinkListEntry* GetEntry(int item, int entry) const;

  private:
    std::vector<std::unique_ptr<CLinkList>> m_lists;
    int m_nScroll = 0;
};

class CSoundContents : public CSoundListContents {
  public:
    using CSoundListContents::CSoundListContents;

    // Drags the sound file as a file item (kind 9), which goes to the clipboard as well.
    void BeginDrag(CBrowserTab* tab, int item, int entry) override;
    // Plays the sound file when the interface sounds and "PlaySounds" are on.
    void ActivateItem(CBrowserTab* tab, int item, int entry) override;
    bool GetTooltip(QString& text, int item, int entry) override;
    void Populate() override;

    // The full path of an entry's sound file; empty when out of range.
    QString GetSoundPath(int item, int entry) const;
};
