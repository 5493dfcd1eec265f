// The My Stuff gallery: a folder contents whose page the user writes. Items are added from
// picture files, pasted from the clipboard, dropped from pages, galleries and the file
// manager, moved by dragging inside the tab, copied, cut and deleted; every change is
// written to disk at once.
//
// The installed default page (the program folder's Browsers/UserDt) is shown until the
// first edit, which replaces its items by the user's own. Those live in a page of saved
// objects under the per-user data folder: the level's page path, taken relative to the
// program folder, followed by "_" (Browsers/UserDt_ for the root). The program folder
// is never written. Deleting the last item removes the saved page and the default page
// comes back.
//
// A picture file becomes a picture object that names its file (full path) and holds a
// thumbnail no larger than a gallery cell at 8 bits per pixel, or with Ctrl held the
// picture as loaded; dragged onto a page it places the whole file. A drop adds what was
// dropped: its files (regular files only, from any number of folders), else its page
// objects or its picture; the clipboard only serves Paste.
#pragma once

#include "gallery/FolderContents.h"

#include <QStringList>
#include <optional>
#include <vector>

class QMimeData;
class QWidget;

// What the tab window hands on of the drags over it. Points are window client
// coordinates; effects are the kDropEffect values.
class CMyStuffDropTarget {
  public:
    virtual ~CMyStuffDropTarget() = default;
    virtual DWORD OnDragEnter(QWidget* window, const QMimeData* data, DWORD keys, CPoint point)
    {
        return OnDragOver(window, data, keys, point);
    }
    virtual DWORD OnDragOver(QWidget* window, const QMimeData* data, DWORD keys, CPoint point) = 0;
    // true: the drop was taken.
    virtual bool OnDrop(QWidget* window, const QMimeData* data, DWORD effect, CPoint point) = 0;
    virtual void OnDragLeave(QWidget* /*window*/) {}
};

class CMyStuffContents : public CMyStuffDropTarget, public CFolderContents {
  public:
    // Menu 240 "ContextMyStuff" and the frame's Insert My Stuff command.
    static constexpr UINT kMenuId = 240;
    static constexpr UINT kCut = 33032;
    static constexpr UINT kCopy = 33033;
    static constexpr UINT kPaste = 33037;
    static constexpr UINT kDelete = 33034;
    static constexpr UINT kAddFiles = 33040;
    static constexpr UINT kInsertMyStuff = 32920;
    static constexpr UINT kNotAddedString = 18;
    // Cut of an item that could not be copied.
    static constexpr UINT kNotCutString = 352;
    // The format other programs name a dropped file by.
    static constexpr char kFileNameFormat[] = "FileName";

    CMyStuffContents(const CContentProps& props, CContentsSite* site);
    ~CMyStuffContents() override;

    void BeginDrag(CBrowserTab* tab, int item, int entry) override;
    bool OnContextMenu(int x, int y, int item, int entry) override;
    bool OnCommand(UINT id, int code) override;
    bool OnWindowContextMenu(void* window, int x, int y) override;
    void Show() override;
    void Hide() override;
    void LoadPage(const QString& path) override;

    DWORD OnDragOver(QWidget* window, const QMimeData* data, DWORD keys, CPoint point) override;
    bool OnDrop(QWidget* window, const QMimeData* data, DWORD effect, CPoint point) override;

    // The saved page of the current level; empty without a level or a per-user folder.
    QString GetSavePath();
    // Adds the picture files at the index (-1 appends): each one that is not a readable
    // picture (or not a regular file) is listed in message 18; the others are added.
    void AddFiles(int index, const QStringList& paths);
    // Adds what the data carries (page objects, else a picture) at the target index, or
    // moves the item being dragged inside the tab there.
    void Paste(const QMimeData* data);

    bool IsDefaultPage() const { return m_bDefaultPage; }
    int GetTargetIndex() const { return m_nTargetIndex; }
    void SetTargetIndex(int index) { m_nTargetIndex = index; }
    int GetDragIndex() const { return m_nDragIndex; }

  protected:
    // false for a move onto the item's own place; else drawing stops until EndChange and
    // the default items are gone.
    bool BeginChange();
    // Writes the page and shows the change.
    void EndChange();
    // Writes the items into the saved page; false (reported) when it cannot be written.
    // The items stay the contents' own either way.
    bool Save();

  private:
    // True when the item's transfer data went onto the clipboard.
    bool Copy();
    void Delete();
    void RunAddFiles();
    // Appended when the default page was shown or no target is set, else inserted there.
    void AddItem(std::unique_ptr<CFolioObj> object);
    bool MoveDraggedItem();
    void SetAcceptDrops(bool accept);
    QString SavePathFor(const QString& pagePath) const;
    // The default page names its pictures relative to the program folder.
    void ResolveDefaultFiles();

    int m_nTargetIndex = -1;
    int m_nDragIndex = -1;
    bool m_bDefaultPage = true;
    std::optional<CBusyScope> m_changeBusy;
    QWidget* m_pDropWindow = nullptr; // not owned
};

namespace my_stuff {

// A command of a context menu: id 0 is a separator.
struct SMenuCommand {
    UINT id = 0;
    QString text;
    bool enabled = true;
};

// The windows My Stuff works in: its context menu and the drop target of its tab window.
// The gallery's windows install it; headless no menu opens and nothing is dropped.
class IMyStuffWindows {
  public:
    virtual ~IMyStuffWindows() = default;
    // Shows the menu at the screen point; the chosen command, or 0.
    virtual UINT TrackMenu(const std::vector<SMenuCommand>& menu, int x, int y, QWidget* window) = 0;
    // Makes the window hand its drags to the target; nullptr stops it.
    virtual void SetDropTarget(QWidget* window, CMyStuffDropTarget* target) = 0;
};
void InstallWindows(IMyStuffWindows* windows);

// The commands of menu 240 with their texts; all enabled.
std::vector<SMenuCommand> ContextMenu();

} // namespace my_stuff
