// A gallery for the pane tests: a 600 x 400 window and an owner of N items that paints
// each number on a colour of its own and records every call it gets.
#pragma once

#include "gallery/ui/ItemListPane.h"
#include "gallery/ui/PaneOwner.h"
#include "gallery/ui/PaneWindowRouter.h"

#include "common/UserPreferences.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <QStyleFactory>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

// Fusion, as the pictures and sizes of the tests assume.
inline void UseFusion()
{
    // A function-local static runs its initialiser once per process, so each fake may call this
    // and the application still gets one style object. QApplication takes ownership of that
    // object.
    static const bool done = [] {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        return true;
    }();
    (void)done;
}

// Sets the "ThumnailSize" preference for a test and puts it back afterwards.
class CThumbnailSizeGuard {
  public:
    // The old value is read in the initialiser list, before the body overwrites it. The preference
    // belongs to a process-wide instance, so without the restore it would carry over into later
    // tests.
    explicit CThumbnailSizeGuard(int size) : m_old(CUserPreferences::Instance().m_thumbnailSize)
    {
        CUserPreferences::Instance().m_thumbnailSize = size;
    }
    // Runs on every way out of the scope, including the early return of a failed ASSERT. Nested
    // guards unwind in reverse order, which brings back the outermost value last.
    ~CThumbnailSizeGuard() { CUserPreferences::Instance().m_thumbnailSize = m_old; }
    // A copy would write the old size back a second time, at the end of its own life.
    CThumbnailSizeGuard(const CThumbnailSizeGuard&) = delete;
    CThumbnailSizeGuard& operator=(const CThumbnailSizeGuard&) = delete;

  private:
    int m_old;
};

// The colour item i is painted on.
inline QColor ItemColor(int item)
{
    // 47 and 360 share no factor, so the hues repeat only after 360 items: item 0 gets 0, item 1
    // gets 47 and item 8 gets 376 % 360 = 16. A negative item would give an invalid hue; DrawItem
    // returns before it gets here with one.
    return QColor::fromHsv((item * 47) % 360, 160, 230);
}

// Stands in for the owner behind the panes. Tests set its public fields directly, which records
// nothing, and afterwards read back the call list, the counters and the last-drawn values.
class CFakeGallery : public CBrowserItemSource, public CBrowserHueTarget, public CBrowserFolderNav {
  public:
    // The style is set before the window is built, and the window before the router, which is
    // given its raw pointer. The window stays hidden until a test shows it.
    explicit CFakeGallery(int items = 0) : count(items)
    {
        UseFusion();
        window = std::make_unique<QWidget>();
        window->resize(600, 400);
        window->setAutoFillBackground(true);
        router = std::make_unique<CPaneWindowRouter>(window.get());
    }

    // ---- CPaneContainer ----
    CRectPane* FindPane(int, int) override { return nullptr; }
    QWidget* GetWindow() override { return window.get(); }
    CBrowserTab* GetTab() override { return nullptr; }

    // ---- CBrowserItemSource ----
    int GetItemCount() override { return count; }
    int GetLayoutHint() override { return fixed; }
    // Stores the position unclamped, so a test sees exactly what the pane asked for.
    void SetScrollPosition(int position) override
    {
        scroll = position;
        Record(QStringLiteral("SetScrollPosition(%1)").arg(position));
    }
    int GetScrollPosition() override { return scroll; }
    void GetItemText(QString& text, int list) override
    {
        ++itemTextCalls;
        text = QStringLiteral("List %1").arg(list);
    }
    void GetItemSubText(QString& text, int list, int entry) override { text = EntryText(list, entry); }
    // Lists without an element of their own fall back to entriesPerList. With entries = {3, 5},
    // list 1 gives 5, while list 2 and list -1 give 12 by default.
    int GetItemValue(int list) override
    {
        ++itemValueCalls;
        return list >= 0 && list < int(entries.size()) ? entries[size_t(list)] : entriesPerList;
    }
    void DrawItem(QPainter& painter, const CRect& rect, int item, ItemDrawKind kind,
                  const ListDrawInfo* info) override
    {
        // The counter and last-drawn values are set before any early return, so they also cover
        // list rows, pictures and negative items.
        ++drawCalls;
        lastDrawRect = rect;
        lastDrawItem = item;
        lastDrawKind = kind;
        // For a list row, item is the list's number and info->value the entry in it. Without info
        // the call falls through and is painted like a tile.
        if (kind == kDrawListRow && info != nullptr) {
            painter.setFont(info->fonts[kListFontRegular].font);
            const QString text = EntryText(item, info->value);
            lastRowText = text;
            // The width is 4000 instead of the rectangle's, so a long text is not cut at the row's
            // right edge by the layout. Only a clip set on the painter can stop it there.
            painter.drawText(rect.left + 2, rect.top + info->fonts[0].offset, 4000, rect.Height(),
                             Qt::AlignLeft | Qt::AlignTop, text);
            return;
        }
        // A negative item leaves the background as it is. It must also be stopped before the casts
        // to size_t below, which would turn it into a huge index.
        if (item < 0)
            return;
        const QRect r = rect.ToQRect();
        // A null or absent picture falls back to the coloured tile. A picture is drawn unscaled
        // from the top left corner, and its return skips afterDraw.
        if (pictures.size() > size_t(item) && !pictures[size_t(item)].isNull()) {
            painter.drawImage(r.topLeft(), pictures[size_t(item)]);
            return;
        }
        painter.fillRect(r, ItemColor(item));
        painter.setPen(Qt::black);
        QFont font(QStringLiteral("Liberation Sans"));
        // Pixel sizes keep the number equally large whatever the screen's resolution.
        font.setPixelSize(kind == kDrawListBoxRow ? 11 : 18);
        painter.setFont(font);
        painter.drawText(r, Qt::AlignCenter, QString::number(item));
        // Runs last, so what a test paints here lies over the colour and the number.
        if (afterDraw)
            afterDraw(painter, rect, item);
    }
    void BeginDrag(int item, int entry) override
    {
        Record(QStringLiteral("BeginDrag(%1,%2)").arg(item).arg(entry));
    }
    void ActivateItem(int item, int entry) override
    {
        Record(QStringLiteral("ActivateItem(%1,%2)").arg(item).arg(entry));
    }
    int CompareItems(int list, int a, int b) override
    {
        // Compares the texts and not the numbers: entry 3 ("Entry 1-3") sorts before entry 1
        // ("Entry 7-1"). With longTexts set, any two entries compare as equal.
        return QString::compare(EntryText(list, a), EntryText(list, b));
    }
    bool OnItemContextMenu(int, int, int item, int entry) override
    {
        Record(QStringLiteral("OnItemContextMenu(%1,%2)").arg(item).arg(entry));
        // Reports the menu as handled without opening one, so the test does not block.
        return true;
    }
    bool GetTooltip(QString& text, int item, int entry) override
    {
        Record(QStringLiteral("GetTooltip(%1,%2)").arg(item).arg(entry));
        text = QStringLiteral("Item %1").arg(item);
        return true;
    }

    // ---- CBrowserHueTarget ----
    void SetHue(int h) override
    {
        hue = h;
        Record(QStringLiteral("SetHue(%1)").arg(h));
    }
    int GetHue() override { return hue; }

    // ---- CBrowserFolderNav ----
    void GoUp(int levels) override
    {
        // Stops at the top: depth 1 and three levels give 0. The call is recorded with the levels
        // asked for, not those gone.
        depth = std::max(0, depth - levels);
        Record(QStringLiteral("GoUp(%1)").arg(levels));
    }
    void GetLevel(QString& name, int& d) override
    {
        name = QStringLiteral("Level %1").arg(depth);
        d = depth;
    }

    // Entry texts sort in another order than their numbers: entry e of a list is named
    // after (e * 7) mod 10 first, so the owner's order is not the entries' order.
    QString EntryText(int list, int entry) const
    {
        // One text for each entry of each list, for rows that need a given length.
        if (!longTexts.isEmpty())
            return longTexts;
        return QStringLiteral("Entry %1-%2 of list %3").arg((entry * 7) % 10).arg(entry).arg(list);
    }

    // All recording methods share this one list, so it also shows the order of calls across the
    // three interfaces.
    void Record(const QString& call) { calls.append(call); }
    // The calls other than the scroll position's.
    QStringList Actions() const
    {
        QStringList out;
        for (const QString& c : calls)
            if (!c.startsWith(QLatin1String("SetScrollPosition")))
                out.append(c);
        return out;
    }

    std::unique_ptr<QWidget> window;
    // Members are destroyed in reverse order of declaration, so this must stay below the window it
    // points to.
    std::unique_ptr<CPaneWindowRouter> router; // goes before the window
    int count = 0;
    int fixed = 0;
    int scroll = 0;
    int hue = 0;
    int depth = 0;
    int entriesPerList = 12;
    std::vector<int> entries;
    QString longTexts;
    std::vector<QImage> pictures;
    std::function<void(QPainter&, const CRect&, int)> afterDraw;
    QStringList calls;
    int drawCalls = 0;
    int itemTextCalls = 0;
    int itemValueCalls = 0;
    CRect lastDrawRect;
    // Starts at -2 because -1 could be passed as an item; -2 therefore still means that nothing
    // was drawn.
    int lastDrawItem = -2;
    int lastDrawKind = -1;
    QString lastRowText;
};

// Saves a grab to the folder named by LATTICA_SAVE_SHOTS, when it is set.
inline void SaveShot(const QImage& image, const QString& name)
{
    const QString folder = qEnvironmentVariable("LATTICA_SAVE_SHOTS");
    // An unset variable and an empty one both read as an empty string, so either turns saving off.
    if (folder.isEmpty())
        return;
    // The folder must exist already, since save does not create it. The result is ignored, so a
    // failed save does not fail the test.
    image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}
