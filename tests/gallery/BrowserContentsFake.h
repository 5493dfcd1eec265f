// Contents for the host tests: N items, every call recorded, made through the contents
// factory for every kind while the registration lives.
#pragma once

#include "gallery/BrowserContents.h"

#include <QPainter>
#include <QStringList>
#include <functional>

// The test owns this log and each fake holds a reference to it, so entries such as "~" can still
// be read after the contents are gone. It has to outlive the registration and the contents made
// through it.
struct SFakeContentsLog {
    int items = 0;
    // Returned by OnCommand, so a test can play contents that take a command or let it pass.
    bool knowsCommands = false;
    QStringList calls;
    std::function<void(QPainter&, const CRect&, int)> draw;
};

class CFakeContents : public CBrowserContents {
  public:
    CFakeContents(CContentsSite* site, SFakeContentsLog& log) : CBrowserContents(site), m_log(log) {}
    ~CFakeContents() override { m_log.calls.append(QStringLiteral("~")); }
    // The item count, scroll position and drawing leave no entry in the log, so layout and
    // painting don't disturb tests that compare the whole list.
    int GetItemCount() override { return m_log.items; }
    void SetScrollPosition(int position) override { m_scroll = position; }
    int GetScrollPosition() override { return m_scroll; }
    void DrawItem(QPainter& painter, const CRect& rect, int item, int, const ListDrawInfo*) override
    {
        if (m_log.draw)
            m_log.draw(painter, rect, item);
    }
    void BeginDrag(CBrowserTab* tab, int item, int entry) override
    {
        // The tab is logged as 1 when present and 0 when null: item 0 and entry -1 with a tab give
        // "BeginDrag(1,0,-1)".
        Record(QStringLiteral("BeginDrag(%1,%2,%3)").arg(tab ? 1 : 0).arg(item).arg(entry));
    }
    void ActivateItem(CBrowserTab* tab, int item, int entry) override
    {
        Record(QStringLiteral("ActivateItem(%1,%2,%3)").arg(tab ? 1 : 0).arg(item).arg(entry));
    }
    bool OnContextMenu(int, int, int item, int entry) override
    {
        Record(QStringLiteral("OnContextMenu(%1,%2)").arg(item).arg(entry));
        return true;
    }
    bool GetTooltip(QString& text, int item, int) override
    {
        Record(QStringLiteral("GetTooltip(%1)").arg(item));
        text = QStringLiteral("tip");
        return true;
    }
    bool OnCommand(UINT id, int) override
    {
        Record(QStringLiteral("OnCommand(%1)").arg(id));
        return m_log.knowsCommands;
    }
    void SetHue(int degrees) override { Record(QStringLiteral("SetHue(%1)").arg(degrees)); }
    void Populate() override { Record(QStringLiteral("Populate")); }
    void Clear() override { Record(QStringLiteral("Clear")); }
    void Show() override { Record(QStringLiteral("Show")); }
    void Hide() override { Record(QStringLiteral("Hide")); }
    void ResetDrawCaches() override { Record(QStringLiteral("ResetDrawCaches")); }

  private:
    void Record(const QString& call) { m_log.calls.append(call); }
    SFakeContentsLog& m_log;
    int m_scroll = 0;
};

// Registers the fake for every kind while it lives.
class CFakeContentsRegistration {
  public:
    explicit CFakeContentsRegistration(SFakeContentsLog& log)
    {
        browser_contents::RegisterFactory(browser_contents::kAnyContentKind,
                                          [&log](const CContentProps&, CContentsSite* site) {
                                              return std::make_unique<CFakeContents>(site, log);
                                          });
    }
    // Puts an empty factory in place of the lambda, whose captured reference would dangle once the
    // log is gone.
    ~CFakeContentsRegistration() { browser_contents::RegisterFactory(browser_contents::kAnyContentKind, {}); }
    // A copy's destructor would drop the factory while the other registration was still in use.
    CFakeContentsRegistration(const CFakeContentsRegistration&) = delete;
    CFakeContentsRegistration& operator=(const CFakeContentsRegistration&) = delete;
};
