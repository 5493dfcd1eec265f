#include "documents/SiteServices.h"

#include "platform/ServiceSlot.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

// The threshold is warning, so ShowError's texts appear by default while the unanswered questions,
// logged as info, stay hidden unless the category is enabled.
Q_LOGGING_CATEGORY(lcSite, "lattica.site", QtWarningMsg)

namespace site_services {
namespace {

class CHeadlessShell : public ISiteShell {
  public:
    Answer AskYesNoCancel(const QString& text) override
    {
        qCInfo(lcSite) << "unanswered question (cancelled):" << text;
        return Answer::Cancel;
    }
    bool AskYesNo(const QString& text) override
    {
        qCInfo(lcSite) << "unanswered question (no):" << text;
        return false;
    }
    void ShowError(const QString& text) override { qCWarning(lcSite) << text; }
    bool PromptForSaveFileName(QString&, bool) override { return false; }
    QString GetLastDir() override { return m_lastDir.isEmpty() ? QDir::homePath() : m_lastDir; }
    void SetLastDir(const QString& path, bool isFile) override
    {
        // A file path is cut to its folder: /data/site/a.txt is kept as /data/site.
        m_lastDir = isFile ? QFileInfo(path).absolutePath() : path;
    }
    void AddToRecentFileList(const QString&) override {}
    void RefreshTitle(TitleReason) override {}
    bool IsShiftKeyDown() const override { return false; }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    bool GetInterfaceSounds() const override { return m_sounds; }
    // The value is really stored, since CInterfaceSoundsOff reads it and later puts it back.
    void SetInterfaceSounds(bool on) override { m_sounds = on; }

  private:
    QString m_lastDir;
    bool m_sounds = true;
};

// Stands for a window: the page counts as open and stays loaded.
class CHeadlessPageWindow : public IPageWindow {
  public:
    void ClearSelection() override {}
};

class CHeadlessPageWindows : public IPageWindows {
  public:
    // Every page gets the same stateless window, which this object owns.
    IPageWindow* OpenPageWindow(CFolioDoc&) override { return &m_window; }

  private:
    CHeadlessPageWindow m_window;
};

} // namespace

IMPLEMENT_SERVICE(Shell, InstallShell, ISiteShell, CHeadlessShell)
IMPLEMENT_SERVICE(PageWindows, InstallPageWindows, IPageWindows, CHeadlessPageWindows)

} // namespace site_services
