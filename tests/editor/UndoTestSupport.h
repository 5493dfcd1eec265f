// Small fixtures of the undo tests: a real page with a history, objects and links that
// report their destruction, and a step that logs what it is asked to do.
#pragma once

#include "documents/FolioDoc.h"
#include "editor/DeferredDelete.h"
#include "editor/ObjectActions.h"
#include "editor/UndoAction.h"
#include "editor/UndoManager.h"
#include "objects/DrawRect.h"
#include "objects/FolioObj.h"
#include "objects/HyperLink.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <vector>

namespace undo_test {

// Addresses of the probes that were destroyed.
using DeathLog = std::vector<const void*>;

// A rectangle that notes its destruction.
class CProbeRect : public CDrawRect {
  public:
    CProbeRect(const CRect& position, DeathLog& deaths) : CDrawRect(position), m_deaths(deaths) {}
    ~CProbeRect() override { m_deaths.push_back(this); }

  private:
    DeathLog& m_deaths;
};

// A link that notes its destruction.
class CProbeLink : public CHyperLink {
  public:
    explicit CProbeLink(DeathLog& deaths) : m_deaths(deaths) {}
    ~CProbeLink() override { m_deaths.push_back(this); }

  private:
    DeathLog& m_deaths;
};

// A step that logs its name with "+" on Do and "-" on Undo.
class CLogAction : public CUndoAction {
  public:
    CLogAction(const QString& name, QStringList& log) : CUndoAction(name), m_log(log) {}
    CRect Do(CFolioDoc&) override
    {
        m_log << "+" + GetName();
        return {};
    }
    CRect Undo(CFolioDoc&) override
    {
        m_log << "-" + GetName();
        return {};
    }

  private:
    QStringList& m_log;
};

// A fresh page (outside any site, unmodified) whose history is a CUndoManager.
class UndoPageTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        CUndoManager::InstallAsPageHistory();
        m_page = std::make_unique<CFolioDoc>();
        m_page->SetModifiedFlag(false);
        ASSERT_NE(History(), nullptr);
    }
    void TearDown() override
    {
        m_page.reset();
        // Nothing an action parked outlives the page's history.
        EXPECT_EQ(DeferredHeldCount(), 0u);
        EXPECT_EQ(DeferredRegisteredCount(), 0u);
    }

    CFolioDoc& Page() { return *m_page; }
    CUndoManager* History() { return CUndoManager::Of(*m_page); }

    // A probe at the rectangle (inside the page's margins, so no re-fit moves it).
    std::unique_ptr<CProbeRect> MakeProbe(const CRect& r = CRect(40, 40, 80, 80))
    {
        return std::make_unique<CProbeRect>(r, m_deaths);
    }
    // A probe recorded as added (performed), returned for inspection.
    CFolioObj* AddRecorded(const CRect& r = CRect(40, 40, 80, 80),
                           const QString& name = QStringLiteral("Add"))
    {
        auto probe = MakeProbe(r);
        CFolioObj* raw = probe.get();
        EXPECT_TRUE(History()->AddAction(std::make_unique<CAddObjectAction>(std::move(probe), name), true));
        return raw;
    }
    // A probe put on the page directly, outside the history.
    CFolioObj* PutOnPage(const CRect& r = CRect(40, 40, 80, 80))
    {
        auto probe = MakeProbe(r);
        CFolioObj* raw = probe.get();
        m_page->AddObject(std::move(probe), CFolioDoc::kTop);
        return raw;
    }
    bool Died(const void* p) const
    {
        return std::find(m_deaths.begin(), m_deaths.end(), p) != m_deaths.end();
    }
    // The page's objects, bottom first.
    std::vector<CFolioObj*> Stacking() const
    {
        std::vector<CFolioObj*> order;
        for (const auto& object : m_page->GetObjectList())
            order.push_back(object.get());
        return order;
    }

    DeathLog m_deaths; // outlives the page: probes report into it while the page goes
    std::unique_ptr<CFolioDoc> m_page;
};

} // namespace undo_test
