/*
 * Runs the main window: it builds the command actions, menus and bars, holds the open site and its
 * MDI windows, and answers other code's requests for dialogs, messages and progress. A command
 * goes from its QAction to RunCommand, which looks for a handler through Route: format toolbar,
 * active view, frame, application. UpdateCommandUI takes the same route to enable or grey the
 * actions, and is mostly run from a zero timer so that many changes share one pass. The page list
 * mirrors the site's pages by index, so code that adds, removes or renames a page updates both.
 * Services installed by the constructor are taken back by the destructor after the pages have
 * gone.
 */
#include "app/ui/MainFrame.h"
#include "app/ui/SharedDialogs.h"

#include "app/StartupRules.h"
#include "app/ui/ArtBuilderCommands.h"
#include "app/ui/BarLayout.h"
#include "app/ui/ChildFrame.h"
#include "app/ui/ClientBackgroundWnd.h"
#include "app/ui/ErrorDlg.h"
#include "app/ui/FolioApp.h"
#include "app/ui/GalleryBar.h"
#include "app/ui/PageListBar.h"
#include "app/ui/SharedDialogs.h"
#include "app/ui/ShellDialogs.h"
#include "app/ui/TextFormatSeam.h"
#include "app/ui/ToolBars.h"
#include "common/RecentFileList.h"
#include "common/UserPreferences.h"
#include "documents/FolioDoc.h"
#include "editor/ActivePageView.h"
#include "editor/TransferData.h"
#include "editor/ui/FolioView.h"
#include "editor/ui/ObjectPropertySheet.h"
#include "editor/ui/PictureFileDialog.h"
#include "editor/ui/WebSitePropertySheet.h"
#include "gallery/ui/GalleryContentsSetup.h"
#include "platform/Exceptions.h"
#include "platform/Paths.h"
#include "platform/StringTable.h"
#include "text/ui/FOFontDialog.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDrag>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>
#include <tuple>

namespace {

using namespace app_commands;

using startup::TextOr;

// CRect keeps its right and bottom edges just outside the area, so sizes are plain differences:
// (10, 20, 110, 70) becomes x 10, y 20, 100 wide and 50 high.
QRect ToQRect(const CRect& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

CRect FromQRect(const QRect& r)
{
    // Adds the width instead of using QRect::right(), which is one less: x 10 and width 100 must
    // give 110, not 109, or a saved frame would shrink each time it is restored.
    return CRect(r.x(), r.y(), r.x() + r.width(), r.y() + r.height());
}

// A progress bar laid over the status bar's first pane; gone when deleted.
class CStatusProgress : public services::IProgressBar {
  public:
    CStatusProgress(QStatusBar& bar, int low, int high, int step)
        : m_bar(new QProgressBar(&bar)), m_step(step)
    {
        // Both ends are cut to signed 16 bits, so callers have to stay within -32768 to 32767;
        // 40000 would arrive as -25536.
        m_bar->setRange(static_cast<qint16>(low), static_cast<qint16>(high));
        m_bar->setValue(m_bar->minimum());
        m_bar->setTextVisible(false);
        bar.insertWidget(0, m_bar, 1);
        m_bar->show();
    }
    // The status bar is the parent and may have deleted the bar already; the guarded pointer is
    // then null and the delete does nothing.
    ~CStatusProgress() override { delete m_bar.data(); }
    CStatusProgress(const CStatusProgress&) = delete;
    CStatusProgress& operator=(const CStatusProgress&) = delete;

    void StepIt() override
    {
        if (!m_bar)
            return;
        // With a range of 0 to 100, a step of 30 and a value of 90, next is 120 and the bar goes
        // to 20. Landing exactly on 100 stays there until the next step.
        int next = m_bar->value() + m_step;
        // Like the platform's control: stepping past the end starts again.
        if (next > m_bar->maximum())
            next = m_bar->minimum() + (next - m_bar->maximum());
        m_bar->setValue(next);
    }

  private:
    // Guarded, because the status bar owns the widget as its child and can go before this object
    // does.
    QPointer<QProgressBar> m_bar;
    int m_step;
};

// Picks the events after which a command's state may have changed. Mouse moves are left out, so
// moving the pointer alone starts no update pass.
bool IsInputEvent(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::Shortcut:
        return true;
    default:
        return false;
    }
}

} // namespace

// Members are initialised in the order the class declares them, so m_mdi has to be declared before
// m_barHost, which is built from it.
CMainFrame::CMainFrame(CFolioApp& app, CSize screen, int bitsPerPixel)
    : m_app(app), m_screen(screen), m_mdi(new QMdiArea(this)), m_barHost(new CDockedBarHost(m_mdi, this)),
      m_background(std::make_unique<CClientBackgroundWnd>(paths::ProgramFolder(), bitsPerPixel))
{
    setCentralWidget(m_barHost);
    m_background->Attach(*m_mdi);
    m_statusBar = new CMyStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("StatusBar"));
    setStatusBar(m_statusBar);
    statusBar()->showMessage(QString());
    m_barHost->SetPromptSink([this](const QString& text) { SetPrompt(text); });
    m_pageList = new CPageListBar(*m_barHost);
    connect(m_pageList->List(), &CPageList::PageClicked, this, &CMainFrame::OnPageListClick);
    connect(m_pageList->List(), &CPageList::PageRightClicked, this, &CMainFrame::OnPageListRightClick);
    connect(m_pageList->List(), &CPageList::LabelEdited, this, &CMainFrame::OnPageListLabelEdited);
    connect(m_pageList, &CPageListBar::ButtonCommand, this, [this](UINT id) {
        if (id == CPageListBar::kAddPageId)
            RunCommand(kNewPage);
        else if (id == CPageListBar::kDeletePageId)
            ConfirmDeletePage();
        else if (id == CPageListBar::kSitePropertiesId)
            RunCommand(kSiteProperties);
        // RunCommand schedules a pass by itself; this call also covers the delete button when the
        // user cancels, and ids that match no branch. Calling twice costs nothing, since passes
        // are merged.
        ScheduleUpdatePass();
    });

    CUserPreferences& preferences = CUserPreferences::Instance();
    // A stored rectangle is used only if it suits this screen. Otherwise the size is 1024 by 768,
    // cut to the screen: 800 by 600 gives 800 by 600. A screen size of zero or less counts as
    // unknown and cuts nothing.
    if (startup::IsFrameRectUsable(preferences.m_frameRect, m_screen))
        setGeometry(ToQRect(preferences.m_frameRect));
    else
        resize(std::min<int>(1024, m_screen.cx > 0 ? m_screen.cx : 1024),
               std::min<int>(768, m_screen.cy > 0 ? m_screen.cy : 768));

    // Actions come first: menus and tool bars look them up by id, and BuildMenu silently drops an
    // item whose action does not exist yet.
    CreateActions();
    CreateMenus();
    InstallFrameHandlers();
    InstallArtBuilderCommands(*this);
    InstallPageFileCommands();
    CreateToolBars();
    gallery_contents::Install();
    CreateGalleryBar();
    InstallGalleryHandlers();
    ShowMenu(kFrameMenu);
    OnUpdateTitle();
    // Comes after the bars have been made, since the layout is applied to the frame's tool bars,
    // the gallery bar and the page list.
    bar_layout::LoadBarLayout(preferences, *this, *m_barHost, GalleryBar(), m_pageList);

    connect(m_mdi, &QMdiArea::subWindowActivated, this, &CMainFrame::OnSubWindowActivated);
    // On the application object the filter sees events for widgets of the dialogs and page windows
    // too, not just those sent to the frame.
    qApp->installEventFilter(this);

    // The services below are handed this frame or its members and keep calling back into them. A
    // service added here needs its reset in the destructor.
    site_services::InstallShell(this);
    site_services::InstallPageWindows(this);
    services::InstallProgress(this);
    services::InstallImagingNotices(this);
    link_services::InstallNotifier(this);
    InstallLinkGalleryShell();
    picture_insertion::InstallMessages(this);
    services::InstallActivePageViewFinder([this]() -> IActivePageView* { return GetActiveFolioView(); });
    services::InstallPackedPictures(&m_packedPictures);
    services::InstallSelectionTransfer();
    services::InstallEditorShell(&m_editorShell);
    InstallObjectPropertySheets();
    services::InstallDragDrop(&m_dragDrop);
    photo_wizard::InstallPhotoWizard(&m_photoWizard);
    page_wizard_service::InstallRunner(&m_pageWizard);
    ScheduleUpdatePass();
}

CMainFrame::~CMainFrame()
{
    // Goes first, so that events sent while the windows are torn down no longer reach eventFilter
    // and schedule passes on a frame that is going away.
    qApp->removeEventFilter(this);
    // The window area outlives this object's own part while the base class goes.
    disconnect(m_mdi, nullptr, this, nullptr);
    // The pages go before the services they call; a loose page's window before its page.
    for (QMdiSubWindow* window : m_mdi->subWindowList())
        if (auto* page = qobject_cast<CChildFrame*>(window); page && IsLoosePage(page->GetDocument()))
            delete page;
    // Frees the loose pages now that the loop above has deleted their windows; a window holds a
    // reference to its page and must not outlive it.
    m_loosePages.clear();
    m_site.DeleteContents();
    // The font dialog, packed pictures, editor shell, drag and drop and wizard objects are
    // members, destroyed right after this body, so the pointers given out to them are cleared
    // before that.
    services::InstallActivePageViewFinder({});
    text_services::InstallFontDialog(nullptr);
    gallery_contents::Uninstall();
    services::InstallPackedPictures(nullptr);
    services::UninstallSelectionTransfer();
    services::InstallEditorShell(nullptr);
    services::InstallPropertySheets(nullptr);
    services::InstallDragDrop(nullptr);
    photo_wizard::InstallPhotoWizard(nullptr);
    page_wizard_service::InstallRunner(nullptr);
    picture_insertion::InstallMessages(nullptr);
    link_gallery::InstallUrlOpener(nullptr);
    text_services::InstallShell(nullptr);
    link_services::InstallNotifier(nullptr);
    services::InstallImagingNotices(nullptr);
    services::InstallProgress(nullptr);
    site_services::InstallPageWindows(nullptr);
    site_services::InstallShell(nullptr);
}

// ---------------------------------------------------------------------------------------
// Actions and menus

void CMainFrame::CreateActions()
{
    for (const SCommand& command : Commands()) {
        auto* action = new QAction(QString::fromLatin1(command.text), this);
        action->setData(command.id);
        // A prompt holds two texts split by a newline: "Saves the page\nSave" gives the status tip
        // "Saves the page" and the tool tip "Save". Without a newline the tool tip text is empty.
        if (command.prompt) {
            const QString prompt = QString::fromLatin1(command.prompt);
            action->setStatusTip(prompt.section(QLatin1Char('\n'), 0, 0));
            action->setToolTip(prompt.section(QLatin1Char('\n'), 1));
        }
        // Copied so that the lambda holds the number itself and does not depend on the loop's
        // reference.
        const UINT id = command.id;
        connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
        m_actions[id] = action;
        // On the frame, so the keys work whichever menus are on show.
        addAction(action);
    }
    // Gathered by command first, because setShortcuts replaces the whole list: set one at a time,
    // a command with two keys would keep just the last.
    std::map<UINT, QList<QKeySequence>> keys;
    for (const SAccelerator& accelerator : Accelerators())
        keys[accelerator.id].append(QKeySequence(accelerator.key));
    for (auto& [id, list] : keys)
        if (QAction* action = Action(id))
            action->setShortcuts(list);
}

// Builds a menu from its description, calling itself for submenus. An item with text is a submenu,
// one without text and with id 0 a separator, and the rest are commands; a command without an
// action is left out.
QMenu* CMainFrame::BuildMenu(const SMenuItem& item)
{
    auto* menu = new QMenu(QString::fromLatin1(item.text), this);
    // Brings the enabling and check marks up to date before the menu appears, without waiting for
    // a scheduled pass.
    connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);
    for (const SMenuItem& child : item.items) {
        if (child.text)
            menu->addMenu(BuildMenu(child));
        else if (child.id == 0)
            menu->addSeparator();
        else if (QAction* action = Action(child.id))
            menu->addAction(action);
    }
    return menu;
}

void CMainFrame::CreateMenus()
{
    // The three menu sets are built once and then swapped by ShowMenu. They share the same QAction
    // objects, so one update pass serves them all.
    for (UINT id : {kFrameMenu, kPageMenu, kPreviewMenu}) {
        std::vector<QMenu*>& menus = m_menus[id];
        for (const SMenuItem& top : MenuResource(id))
            menus.push_back(BuildMenu(top));
        // The last top menu of each set is taken to be its debug menu, so a menu added to a
        // resource has to stand before it, or RemoveDebugMenu would remove the wrong one.
        if (!menus.empty())
            m_debugMenus[id] = menus.back();
    }
}

// An unknown id gives a shared empty list, so callers can loop over the result without a test.
const std::vector<QMenu*>& CMainFrame::Menus(UINT menuId) const
{
    static const std::vector<QMenu*> none;
    const auto it = m_menus.find(menuId);
    return it == m_menus.end() ? none : it->second;
}

DWORD CMainFrame::CDragDrop::DoDragDrop(IDataSource& source, DWORD allowedEffects)
{
    // The drag needs Qt mime data, which this one kind of source can supply; any other source ends
    // as a drag that did nothing.
    auto* data = dynamic_cast<CMimeDataSource*>(&source);
    if (!data)
        return kDropEffectNone;
    QDrag drag(&m_frame);
    // QDrag takes ownership of the mime data, hence release(): keeping it in the smart pointer as
    // well would delete it twice.
    drag.setMimeData(data->Take().release());
    Qt::DropActions actions = Qt::IgnoreAction;
    if (allowedEffects & kDropEffectCopy)
        actions |= Qt::CopyAction;
    if (allowedEffects & kDropEffectMove)
        actions |= Qt::MoveAction;
    const Qt::DropAction done = drag.exec(actions);
    // The caller learns what really happened, which a move needs before it removes the original. A
    // link or a cancelled drag counts as no effect.
    return done == Qt::CopyAction   ? kDropEffectCopy
           : done == Qt::MoveAction ? kDropEffectMove
                                    : kDropEffectNone;
}

void CMainFrame::CEditorShell::ReportError(const QString& message)
{
    m_frame.ShowError(message);
}

// Gives an empty string when nothing was chosen, as value(0) of an empty list does. The filter is
// used as it stands here, while the open dialogs below convert theirs with QtFileFilters.
QString CMainFrame::CEditorShell::GetSaveFileName(const QString& filter, const QString& defaultExtension)
{
    CUserFolderFileDialog dialog(&m_frame, CUserPreferences::FolderForFilter(filter));
    if (!filter.isEmpty())
        dialog.setNameFilter(filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultExtension);
    return dialog.Choose().value(0);
}

bool CMainFrame::CEditorShell::AskFitOnOneSheet(bool current)
{
    // Choice 0 stands for one sheet and 1 for not fitting; the current setting picks the choice
    // shown first.
    CPrintOptionsDlg dialog(&m_frame);
    dialog.m_nChoice = current ? 0 : 1;
    dialog.DoModal();
    // Read whichever way the dialog was closed.
    return dialog.m_nChoice == 0;
}

bool CMainFrame::CEditorShell::ChooseColor(COLORREF& color)
{
    // The dialog starts from the caller's colour, and that colour is overwritten on OK alone, so
    // cancelling leaves it as it was.
    CFOColorDialog dialog(color, 0, &m_frame);
    if (dialog.DoModal() != kIdOk)
        return false;
    color = dialog.GetColor();
    return true;
}

// An MFC filter ("Text|*.txt|All|*.*||") as a Qt one ("Text (*.txt);;All (*.*)").
QString CMainFrame::CEditorShell::GetOpenFileName(const QString& filter, const QString& initialName)
{
    CUserFolderFileDialog dialog(&m_frame, CUserPreferences::FolderForFilter(filter));
    dialog.setNameFilters(QtFileFilters(filter));
    dialog.setFileMode(QFileDialog::ExistingFile);
    // A name with a star, such as "*.txt", is a pattern and not a file, so there is nothing to
    // select.
    if (!initialName.contains(u'*'))
        dialog.selectFile(initialName);
    return dialog.Choose().value(0);
}

QStringList CMainFrame::CEditorShell::GetOpenFileNames(const QString& filter)
{
    CUserFolderFileDialog dialog(&m_frame, CUserPreferences::FolderForFilter(filter));
    dialog.setNameFilters(QtFileFilters(filter));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    return dialog.Choose();
}

bool CMainFrame::CEditorShell::AskOkCancel(const QString& text)
{
    // Closing the box without pressing a button counts as Cancel, so the result is true for OK
    // alone.
    return QMessageBox::warning(&m_frame, LoadString(57344), text, QMessageBox::Ok | QMessageBox::Cancel) ==
           QMessageBox::Ok;
}

bool CMainFrame::CEditorShell::AskYesNo(const QString& text)
{
    return QMessageBox::question(&m_frame, LoadString(57344), text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

void CMainFrame::CEditorShell::SetStatusPrompt(const QString& text)
{
    m_frame.statusBar()->showMessage(text);
}

// Lists the commands of a context menu in display order, where 0 stands for a separator.
// ShowContextMenu turns the list into a menu.
std::vector<UINT> CMainFrame::ContextMenuCommands(UINT menuId) const
{
    constexpr UINT kNoSelection = 234;
    constexpr UINT kOneObject = 235;
    constexpr UINT kOneText = 236;
    if (menuId == kNoSelection)
        return {kEditUndo, kEditRedo, 0, kEditSelectAll};
    // Menus 235 and 236 stop after these entries. Other ids, apart from 234 handled above, also
    // get the align, size and spacing commands, which need several objects.
    std::vector<UINT> ids = {kEditClear, 0, kBringToFront, kSendToBack, kMoveForward, kMoveBackward};
    if (menuId != kOneObject && menuId != kOneText)
        ids.insert(ids.end(), {0, kAlignLeft, kAlignRight, kAlignTops, kAlignBottoms, kMakeEqualSize,
                               kSpaceAcross, kSpaceDown});
    return ids;
}

void CMainFrame::ShowContextMenu(UINT menuId, const QPoint& screenPoint)
{
    // This menu is made by hand and lacks the aboutToShow connection that BuildMenu sets up, so
    // the actions are refreshed here.
    UpdateCommandUI();
    // The menu lives for this call alone. The actions belong to the frame and survive it, and
    // choosing one goes through RunCommand like any other command.
    QMenu menu(this);
    for (UINT id : ContextMenuCommands(menuId)) {
        if (id == 0)
            menu.addSeparator();
        else if (QAction* action = Action(id))
            menu.addAction(action);
    }
    menu.exec(screenPoint);
}

// Takes the debug menu out of one menu set. Calling it again, or for a set without menus, does
// nothing, because the entry in m_debugMenus is erased as well.
void CMainFrame::RemoveDebugMenu(UINT menuId)
{
    const auto debug = m_debugMenus.find(menuId);
    if (debug == m_debugMenus.end())
        return;
    std::vector<QMenu*>& menus = m_menus[menuId];
    menus.erase(std::remove(menus.begin(), menus.end(), debug->second), menus.end());
    m_debugMenus.erase(debug);
    // ShowMenu returns early for the menu already on show, so the current id is reset first;
    // otherwise the menu bar would keep the removed menu.
    if (m_nMenuId == menuId) {
        m_nMenuId = 0;
        ShowMenu(menuId);
    }
}

void CMainFrame::ShowMenu(UINT menuId)
{
    if (m_nMenuId == menuId)
        return;
    m_nMenuId = menuId;
    // Clearing takes the menus off the bar without deleting them, as they are children of the
    // frame, so they can be put back on a later switch.
    menuBar()->clear();
    for (QMenu* menu : Menus(menuId))
        menuBar()->addMenu(menu);
}

// Gives null for an id without an action; callers test for that and skip the item.
QAction* CMainFrame::Action(UINT id) const
{
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

void CMainFrame::CreateToolBars()
{
    // The bars get these two functions instead of the frame itself: one finds the shared action,
    // the other runs a command through the usual route.
    const auto actions = [this](UINT id) { return Action(id); };
    const auto run = [this](UINT id) { RunCommand(id); };
    m_mainToolBar =
        new CMyToolBar(TextOr(59394, "Main Toolbar"), toolbar_resources::kMainToolBar, actions, run, this);
    m_mainToolBar->setObjectName(QStringLiteral("MainToolbar"));
    m_mainToolBar->setAllowedAreas(Qt::AllToolBarAreas);
    m_mainToolBar->setFloatable(true);
    addToolBar(Qt::TopToolBarArea, m_mainToolBar);

    m_formatToolBar = new CFormatToolBar(TextOr(33035, "Text Format Toolbar"), actions, run, this);
    m_formatToolBar->setObjectName(QStringLiteral("FormatToolbar"));
    m_formatToolBar->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    addToolBar(Qt::TopToolBarArea, m_formatToolBar);
    // Puts the format toolbar in front of the other handlers, see Route. The lambda reads
    // m_formatToolBar when it is called, so the bar has to live as long as the route is in use.
    SetFormatToolbarRoute([this](UINT id) { return m_formatToolBar->Route(id); });
    // The seam is given a function and not a view, so it finds the page view that is active at the
    // time of use and holds no pointer to one that has closed.
    m_textFormatSeam = std::make_unique<CPageTextFormatSeam>([this] { return GetActiveFolioView(); });
    m_formatToolBar->SetSeam(m_textFormatSeam.get());
    m_fontDialog = std::make_unique<CFontDialogService>();
    text_services::InstallFontDialog(m_fontDialog.get());

    // Tests isHidden() and not isVisible(): a bar within a frame that is not on screen is not
    // visible, though nobody has hidden it, and the check mark should follow the bar's own
    // setting.
    const auto toggle = [this](QToolBar* bar) {
        return SCommandHandler{[bar] { bar->setVisible(bar->isHidden()); },
                               [bar](QAction& a) {
                                   a.setEnabled(true);
                                   a.setCheckable(true);
                                   a.setChecked(!bar->isHidden());
                               }};
    };
    m_frameHandlers[kMainToolbar] = toggle(m_mainToolBar);
    m_frameHandlers[kViewFormatToolbar] = toggle(m_formatToolBar);
}

// Empties the status prompt when the mouse enters a place that should not keep the old one. Called
// for each Enter event in the program, it returns at once when there is no prompt to clear.
void CMainFrame::ClearPromptOver(QObject* watched)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || Prompt().isEmpty())
        return;
    bool clear = widget == this || widget == m_mdi || widget == m_mdi->viewport() || widget == m_barHost;
    // Climbs from the widget to the nearest MDI window around it. If there is none, as over a tool
    // bar, clear stays false and the prompt is kept.
    if (!clear && widget->window() == this) {
        // A page window's frame, or any view that is not a page view.
        for (QWidget* w = widget; w && w != this; w = w->parentWidget())
            if (auto* window = qobject_cast<QMdiSubWindow*>(w)) {
                auto* page = qobject_cast<CChildFrame*>(window);
                QWidget* view = page ? page->GetView() : nullptr;
                // Inside the page view the prompt stays; on the window's border or title it goes.
                // A preview window has no page view, so it clears the prompt everywhere.
                clear = !view || !(widget == view || view->isAncestorOf(widget));
                break;
            }
    }
    if (clear)
        SetPrompt(QString());
}

// ---------------------------------------------------------------------------------------
// Routing

void CMainFrame::InstallFrameHandlers()
{
    // Fills the two handler tables. A handler is a run function and an update function; an empty
    // update function leaves the command enabled while the handler is the one routed to.
    const auto whenOpen = [this](QAction& a) { a.setEnabled(IsSiteOpen()); };
    const auto whenClosed = [this](QAction& a) { a.setEnabled(!IsSiteOpen()); };
    const auto whenPageView = [this](QAction& a) { a.setEnabled(GetActiveFolioView() != nullptr); };

    m_frameHandlers[kFileNew] = {[this] { OnFileNew(); }, whenClosed};
    m_frameHandlers[kFileOpen] = {[this] { OnFileOpen(); }, whenClosed};
    m_frameHandlers[kFileClose] = {[this] { CloseWebSite(true); }, whenOpen};
    m_frameHandlers[kFileSave] = {[this] {
                                      // RunCommand does not look at whether the action is enabled,
                                      // so the handler checks for itself that a site is open.
                                      if (IsSiteOpen())
                                          m_site.OnFileSave();
                                  },
                                  whenOpen};
    m_frameHandlers[kFileSaveAs] = {[this] {
                                        if (IsSiteOpen())
                                            m_site.OnFileSaveAs();
                                    },
                                    whenOpen};
    // Stays enabled without a site: the command then creates one, and OnFileNew already adds its
    // first page.
    m_frameHandlers[kNewPage] = {[this] {
                                     if (!IsSiteOpen())
                                         OnFileNew();
                                     else
                                         AddNewPage(1);
                                 },
                                 {}};
    m_frameHandlers[kSaveToHardDrive] = {[this] { OnSaveWebSite(false); }, whenOpen};
    m_frameHandlers[kSaveToInternet] = {[this] { OnSaveWebSite(true); }, whenOpen};
    m_frameHandlers[kDeletePage] = {[this] { ConfirmDeletePage(); }, whenPageView};
    m_frameHandlers[kPrintSetup] = {[this] { m_app.OnFilePrintSetup(); },
                                    [this](QAction& a) { a.setEnabled(GetActiveView(false) != nullptr); }};
    m_frameHandlers[kViewPlaySounds] = {[] {
                                            CUserPreferences& p = CUserPreferences::Instance();
                                            p.m_playSounds = p.m_playSounds ? 0 : 1;
                                        },
                                        [](QAction& a) {
                                            a.setEnabled(true);
                                            a.setCheckable(true);
                                            a.setChecked(CUserPreferences::Instance().m_playSounds != 0);
                                        }};
    const std::pair<UINT, int> highlights[] = {{kHighlightNone, highlight_mode::kNone},
                                               {kHighlightSounds, highlight_mode::kSounds},
                                               {kHighlightLinks, highlight_mode::kLinks},
                                               {kHighlightOverlap, highlight_mode::kOverlapping},
                                               {kHighlightTextGraphics, highlight_mode::kTextAsPictures}};
    // A structured binding cannot be captured by its plain name here, hence mode = mode. The check
    // marks are read from the preference, so the five commands behave as one choice with no shared
    // action group.
    for (const auto& [id, mode] : highlights) {
        m_frameHandlers[id] = {[this, mode = mode] { SetHighlightMode(mode); },
                               [this, mode = mode](QAction& a) {
                                   a.setEnabled(GetActiveFolioView() != nullptr);
                                   a.setCheckable(true);
                                   a.setChecked(CUserPreferences::Instance().m_whatToHighlight == mode);
                               }};
    }
    // A fallback that keeps the command grey. m_viewHandlers has a real handler for the same id,
    // and ViewHandler is asked before this table when a page view is active.
    m_frameHandlers[kInsertSoundFromFile] = {[] {}, [](QAction& a) { a.setEnabled(false); }};
    // The frame changes nothing here, so a page view that does not handle it leaves it be.
    m_frameHandlers[kFormatLeftJustify] = {[] {}, [](QAction&) {}};
    m_frameHandlers[kStatusBar] = {[this] { statusBar()->setVisible(!statusBar()->isVisible()); },
                                   [this](QAction& a) {
                                       a.setEnabled(true);
                                       a.setCheckable(true);
                                       a.setChecked(statusBar()->isVisible());
                                   }};

    m_frameHandlers[kViewPageList] = {[this] { m_pageList->ToggleBar(); },
                                      [this](QAction& a) {
                                          a.setEnabled(true);
                                          a.setCheckable(true);
                                          a.setChecked(m_pageList->IsBarShown());
                                      }};
    // Greyed while there is no gallery bar.
    m_frameHandlers[kViewGalleries] = {[this] {
                                           // Asked for at each use, as the bar may be absent; the
                                           // update function tests the same pointer.
                                           if (CFODockedBar* gallery = GalleryBar())
                                               gallery->ToggleBar();
                                       },
                                       [this](QAction& a) {
                                           CFODockedBar* gallery = GalleryBar();
                                           a.setEnabled(gallery != nullptr);
                                           a.setCheckable(true);
                                           a.setChecked(gallery && gallery->IsBarShown());
                                       }};

    // Help.
    m_frameHandlers[kHelpIndex] = {[this] { m_app.ShowHelpTopic(QString()); }, {}};
    m_frameHandlers[kGettingStarted] = {[this] { m_app.RunTutorial(); }, {}};
    m_frameHandlers[kFeatureGuide] = {[this] { m_app.ShowHelpTopic(QStringLiteral("/index.html")); }, {}};
    const std::pair<UINT, const char*> redirects[] = {
        {kOfficialSite, "lamain"}, {kFaq, "lafaq"}, {kWebServices, "laisp"}, {kSupport, "lasupport"}};
    for (const auto& [id, target] : redirects) {
        m_frameHandlers[id] = {[this, target = target] {
                                   // Read when the command runs and not captured, so it follows
                                   // the present setting. An empty host greys the command and
                                   // makes running it do nothing.
                                   const QString host = startup::RedirectHost();
                                   if (!host.isEmpty())
                                       m_app.OpenURL(startup::RedirectUrl(host, QString::fromLatin1(target)),
                                                     true, false);
                               },
                               [](QAction& a) { a.setEnabled(!startup::RedirectHost().isEmpty()); }};
    }
    m_frameHandlers[kDebugScanTemplates] = {[] {}, {}};

    // The active window's own commands.
    // A page view's command: its handler and update rule, run on the active page view.
    const auto pageView = [this](void (CFolioView::*run)(), void (CFolioView::*update)(QAction&) const) {
        return SCommandHandler{[this, run] {
                                   if (CFolioView* view = GetActiveFolioView())
                                       (view->*run)();
                               },
                               [this, update](QAction& a) {
                                   if (CFolioView* view = GetActiveFolioView())
                                       (view->*update)(a);
                               }};
    };
    m_viewHandlers[kEditUndo] = pageView(&CFolioView::OnEditUndo, &CFolioView::OnUpdateEditUndo);
    m_viewHandlers[kEditRedo] = pageView(&CFolioView::OnEditRedo, &CFolioView::OnUpdateEditRedo);
    // For page view commands without an update rule: enabled for as long as a page view is active,
    // since ViewHandler offers them in no other case.
    const auto always = [this](void (CFolioView::*run)()) {
        return SCommandHandler{[this, run] {
                                   if (CFolioView* view = GetActiveFolioView())
                                       (view->*run)();
                               },
                               {}};
    };
    m_viewHandlers[kInsertPictureFromFile] = always(&CFolioView::OnInsertPictureFromFile);
    m_viewHandlers[kInsertPictureFromScan] = always(&CFolioView::OnInsertPictureFromScan);
    m_viewHandlers[kInsertBackgroundFromFile] = always(&CFolioView::OnInsertBackgroundFromFile);
    m_viewHandlers[kInsertBackgroundFromScan] = always(&CFolioView::OnInsertBackgroundFromScan);
    m_viewHandlers[kInsertTextFromFile] = always(&CFolioView::OnInsertTextFromFile);
    // One command serves both kinds of window: a preview prints through its web view, a page
    // through the page view.
    m_viewHandlers[kPrintPage] = {[this] {
                                      if (CWebView* web = GetActiveWebView())
                                          web->PrintPage();
                                      else if (CFolioView* view = GetActiveFolioView())
                                          view->OnFilePrint();
                                  },
                                  [this](QAction& a) {
                                      a.setEnabled(GetActiveWebView() != nullptr ||
                                                   GetActiveFolioView() != nullptr);
                                  }};
    m_viewHandlers[kSavePageAsGraphic] = {[this] {
                                              if (CFolioView* view = GetActiveFolioView())
                                                  view->OnFileSaveAsGraphic();
                                          },
                                          {}};
    // The object property commands of the page view.
    const std::tuple<UINT, void (CFolioView::*)(), void (CFolioView::*)(QAction&) const> propertyCommands[] =
        {{kInsertSoundFromFile, &CFolioView::OnInsertSoundFromFile, &CFolioView::OnUpdateInsertSoundFromFile},
         {32986, &CFolioView::OnObjectRemoveSound, &CFolioView::OnUpdateObjectRemoveSound},
         {32976, &CFolioView::OnObjectTransparent, &CFolioView::OnUpdateObjectTransparent},
         {32977, &CFolioView::OnObjectTransparentWhite, &CFolioView::OnUpdateObjectTransparentWhite},
         {32979, &CFolioView::OnObjectChooseTransparentColor,
          &CFolioView::OnUpdateObjectChooseTransparentColor},
         {32987, &CFolioView::OnObjectProperties, &CFolioView::OnUpdateObjectProperties},
         {32988, &CFolioView::OnPageProperties, &CFolioView::OnUpdatePageProperties},
         {33053, &CFolioView::OnObjectRemoveBackground, &CFolioView::OnUpdateObjectRemoveBackground},
         {33055, &CFolioView::OnObjectMergeSelected, &CFolioView::OnUpdateObjectMergeSelected}};
    for (const auto& [id, run, update] : propertyCommands)
        m_viewHandlers[id] = pageView(run, update);
    m_frameHandlers[kSiteProperties] = {[this] { OnWebSiteProperties(); },
                                        [this](QAction& a) { a.setEnabled(IsSiteOpen()); }};
    m_viewHandlers[kEditClear] = pageView(&CFolioView::OnEditClear, &CFolioView::OnUpdateEditClear);
    m_viewHandlers[kEditCut] = pageView(&CFolioView::OnEditCut, &CFolioView::OnUpdateEditCut);
    m_viewHandlers[kEditCopy] = pageView(&CFolioView::OnEditCopy, &CFolioView::OnUpdateEditCopy);
    m_viewHandlers[kEditPaste] = pageView(&CFolioView::OnEditPaste, &CFolioView::OnUpdateEditPaste);
    m_viewHandlers[kEditPasteAsBackground] =
        pageView(&CFolioView::OnEditPasteAsBackground, &CFolioView::OnUpdateEditPasteAsBackground);
    m_viewHandlers[kEditSelectAll] =
        pageView(&CFolioView::OnEditSelectAll, &CFolioView::OnUpdateEditSelectAll);
    const std::pair<UINT, void (CFolioView::*)()> arrangeCommands[] = {
        {kAlignLeft, &CFolioView::OnObjectAlignLeft},
        {kAlignRight, &CFolioView::OnObjectAlignRight},
        {kAlignTops, &CFolioView::OnObjectAlignTops},
        {kAlignBottoms, &CFolioView::OnObjectAlignBottoms},
        {kMakeEqualSize, &CFolioView::OnObjectMakeEqualSize},
        {kSpaceAcross, &CFolioView::OnObjectSpaceAcross},
        {kSpaceDown, &CFolioView::OnObjectSpaceDown}};
    // The commands of this group share one update rule, so they are greyed and enabled together.
    for (const auto& [id, run] : arrangeCommands)
        m_viewHandlers[id] = pageView(run, &CFolioView::OnUpdateArrange);
    const std::pair<UINT, void (CFolioView::*)()> zOrderCommands[] = {
        {kBringToFront, &CFolioView::OnObjectBringToFront},
        {kSendToBack, &CFolioView::OnObjectSendToBack},
        {kMoveForward, &CFolioView::OnObjectMoveForward},
        {kMoveBackward, &CFolioView::OnObjectMoveBackward}};
    for (const auto& [id, run] : zOrderCommands)
        m_viewHandlers[id] = pageView(run, &CFolioView::OnUpdateZOrder);
    const auto whenWebView = [this](QAction& a) { a.setEnabled(GetActiveWebView() != nullptr); };
    for (UINT id : {CWebView::kWebBack, CWebView::kWebForward, CWebView::kWebStop, CWebView::kWebRefresh,
                    CWebView::kWebGoTo, CWebView::kWebBackToPreview}) {
        m_viewHandlers[id] = {[this, id] {
                                  if (CWebView* view = GetActiveWebView())
                                      view->RunCommand(id);
                              },
                              whenWebView};
    }
    // The text commands of the page view: its own actions, with their enabling.
    for (const UINT id : CFolioView::TextCommandIds()) {
        // Text commands reuse the page view's own QAction objects in place of member functions.
        // The menu and toolbar action merely passes the trigger on, so the view remains the one
        // place that decides what is enabled.
        m_viewHandlers[id] = {[this, id] {
                                  if (CFolioView* view = GetActiveFolioView())
                                      if (QAction* action = view->TextAction(id)) {
                                          // The view's action may still hold the enabling of an
                                          // earlier selection, so it is refreshed before the test.
                                          view->UpdateTextActions();
                                          if (action->isEnabled())
                                              action->trigger();
                                      }
                              },
                              [this, id](QAction& a) {
                                  CFolioView* view = GetActiveFolioView();
                                  QAction* action = view ? view->TextAction(id) : nullptr;
                                  if (action)
                                      view->UpdateTextActions();
                                  a.setEnabled(action && action->isEnabled());
                              }};
    }
    // Works on whichever MDI window is current, page or preview; ViewHandler lets this id through
    // for both.
    m_viewHandlers[kCloseWindow] = {[this] {
                                        if (QMdiSubWindow* window = m_mdi->currentSubWindow())
                                            window->close();
                                    },
                                    {}};
}

// Gives the active window's handler, or null when that kind of window does not take the command,
// in which case Route goes on to the frame and the application.
const SCommandHandler* CMainFrame::ViewHandler(UINT id) const
{
    if (!m_mdi->currentSubWindow())
        return nullptr;
    const auto it = m_viewHandlers.find(id);
    if (it == m_viewHandlers.end())
        return nullptr;
    // Edit commands belong to page views only, the Web commands to previews; both print.
    const bool hasPage = GetActiveFolioView() != nullptr;
    const bool hasPreview = GetActiveWebView() != nullptr;
    // With a preview active, kEditCopy is no Web command and there is no page, so it is refused;
    // kPrintPage passes for either kind, and kCloseWindow for any window.
    const bool takes = id == kCloseWindow || (id == kPrintPage && (hasPage || hasPreview)) ||
                       (CWebView::IsWebCommand(id) ? hasPreview : hasPage);
    if (!takes)
        return nullptr;
    return &it->second;
}

// Finds who handles a command now. Null means nobody does, which greys the action in
// UpdateCommandUI and makes RunCommand do nothing but schedule a pass.
const SCommandHandler* CMainFrame::Route(UINT id) const
{
    // The format toolbar first; then the view, its document (a page handles no command of
    // its own), the frame and the application.
    if (m_formatToolbarRoute)
        if (const SCommandHandler* handler = m_formatToolbarRoute(id))
            return handler;
    if (const SCommandHandler* handler = ViewHandler(id))
        return handler;
    if (const auto it = m_frameHandlers.find(id); it != m_frameHandlers.end())
        return &it->second;
    return m_app.FindHandler(id);
}

// Replaces an earlier handler with the same id. Route reads the table afresh, so the change holds
// from the next command or update pass.
void CMainFrame::SetFrameHandler(UINT id, SCommandHandler handler)
{
    m_frameHandlers[id] = std::move(handler);
}

// The single way in for actions, tool bars and the page list buttons. A CException from a command
// becomes an error box here; other exception types pass on to the caller.
void CMainFrame::RunCommand(UINT id)
{
    if (const SCommandHandler* handler = Route(id); handler && handler->run) {
        // A copy: the command may replace the handlers.
        const std::function<void()> run = handler->run;
        try {
            run();
        } catch (const CException& e) {
            ShowError(e.GetErrorMessage());
        }
    }
    // Done after a failure too, since a command may have changed something before it threw.
    ScheduleUpdatePass();
}

void CMainFrame::UpdateCommandUI()
{
    // Cleared before the work: a change made during this pass can then schedule another, and a
    // timer still waiting finds nothing to do.
    m_bUpdatePending = false;
    ++m_nUpdatePasses;
    for (auto& [id, action] : m_actions) {
        const SCommandHandler* handler = Route(id);
        // Three cases: no handler greys the action, a handler without an update function enables
        // it, and otherwise the function decides on enabling, check mark and text.
        if (!handler)
            action->setEnabled(false);
        else if (!handler->update)
            action->setEnabled(true);
        else
            handler->update(*action);
    }
    for (CChildFrame* window : PageWindows())
        window->UpdateTitle();

    // Stays -1 when no page view is active or its page is not in the site, as with a loose page,
    // so that the list has no active entry.
    int active = -1;
    if (CFolioView* view = GetActiveFolioView())
        active = m_site.FindPageIndexOfDocument(view->GetDocument());
    m_pageList->UpdateState(IsSiteOpen(), active);
    m_pageList->SitePropertiesButton()->setEnabled(IsSiteOpen() && Route(kSiteProperties) != nullptr);
    m_formatToolBar->UpdateFromSelection();
    m_statusBar->UpdateIndicators();
}

// Merges requests: the first one starts a zero timer, and further ones before it fires are
// dropped. The pass runs once the event loop has control again, after the present command or event
// is finished.
void CMainFrame::ScheduleUpdatePass()
{
    if (m_bUpdatePending)
        return;
    m_bUpdatePending = true;
    QTimer::singleShot(0, this, [this] {
        // Opening a menu may have run the pass in the meantime, and then this one is not needed.
        if (m_bUpdatePending)
            UpdateCommandUI();
    });
}

// Watches events without consuming them. The pass is merely scheduled here, because the filter
// runs before the widget has handled the event and the state would still be the old one.
bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (IsInputEvent(event->type()))
        ScheduleUpdatePass();
    if (event->type() == QEvent::Enter)
        ClearPromptOver(watched);
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------
// Windows

QWidget* CMainFrame::GetActiveView(bool pageViewsOnly) const
{
    // The current window, unlike the active one, stays set while another application has the
    // focus, so commands and title keep their target.
    QMdiSubWindow* window = m_mdi->currentSubWindow();
    if (!window)
        return nullptr;
    // A page window that is closing does not count as a page view, which keeps commands and update
    // passes away from a view about to go.
    if (auto* page = qobject_cast<CChildFrame*>(window); page && !page->IsClosing())
        return page->GetView();
    if (pageViewsOnly)
        return nullptr;
    if (auto* preview = qobject_cast<CWebChildFrame*>(window))
        return preview->GetView();
    return window->widget();
}

CFolioView* CMainFrame::GetActiveFolioView() const
{
    // The cast holds because, with true, the one non-null result is the view of a CChildFrame.
    return static_cast<CFolioView*>(GetActiveView(true));
}

// Returns a list of its own, so a caller may open or close windows while going through it. Windows
// that are closing are left out, as in GetActiveView.
std::vector<CChildFrame*> CMainFrame::PageWindows() const
{
    std::vector<CChildFrame*> windows;
    for (QMdiSubWindow* window : m_mdi->subWindowList())
        if (auto* page = qobject_cast<CChildFrame*>(window); page && !page->IsClosing())
            windows.push_back(page);
    return windows;
}

void CMainFrame::OnSubWindowActivated(QMdiSubWindow* window)
{
    // The old view is told before the new one, so two page views are not active at once. Nothing
    // is sent when the same window is reported again.
    if (m_lastActive && m_lastActive != window)
        if (auto* page = qobject_cast<CChildFrame*>(m_lastActive.data()); page && page->GetView())
            page->GetView()->OnActivateView(false);
    m_lastActive = window;
    if (auto* page = qobject_cast<CChildFrame*>(window); page && page->GetView())
        page->GetView()->OnActivateView(true);

    // The menu set follows the kind of window: page, anything else open, or none. ShowMenu returns
    // early when the set is already on show, so moving between pages does not rebuild the bar.
    if (qobject_cast<CChildFrame*>(window))
        ShowMenu(kPageMenu);
    else if (window)
        ShowMenu(kPreviewMenu);
    else
        ShowMenu(kFrameMenu);
    if (window)
        PostUpdateTitle(kTitleWindowActivated);
    ScheduleUpdatePass();
}

site_services::IPageWindow* CMainFrame::OpenPageWindow(CFolioDoc& page)
{
    auto* window = new CChildFrame(*this, page);
    // From here the MDI area owns the window; the returned pointer is for use and not for
    // deleting.
    m_mdi->addSubWindow(window);
    const QSize area = m_mdi->viewport()->size();
    // Two thirds of the area, but at least 320 by 240: an area of 900 by 600 gives 600 by 400,
    // while one of 300 by 200 gives 320 by 240.
    window->resize(std::max(320, area.width() * 2 / 3), std::max(240, area.height() * 2 / 3));
    window->show();
    // The area's own placement may put a new window partly beyond its right or bottom
    // edge when the area is narrow (a docked bar beside it): keep it inside where it fits.
    const QRect placed = window->geometry();
    // In an area 900 wide, a window 600 wide placed at x 400 moves to 300. If the window is wider
    // than the area the difference is negative, and max keeps the left edge at 0 so the title can
    // be reached.
    const int x = std::max(0, std::min(placed.x(), area.width() - placed.width()));
    const int y = std::max(0, std::min(placed.y(), area.height() - placed.height()));
    if (x != placed.x() || y != placed.y())
        window->move(x, y);
    m_mdi->setActiveSubWindow(window);
    return window;
}

// ---------------------------------------------------------------------------------------
// Sites

QStringList CMainFrame::PageTitles() const
{
    QStringList titles;
    for (int i = 0; i < m_site.GetPageCount(); ++i)
        titles.append(m_site.GetPageTitle(i));
    return titles;
}

// Builds a name from the number and base against the titles now in the site. No value means no
// name could be made, and callers then add no page.
std::optional<QString> CMainFrame::MakePageName(int number, const QString& base) const
{
    return startup::MakePageName(PageTitles(), number, base);
}

// Creates the site, then its first page, then names that page as home.
void CMainFrame::OnFileNew()
{
    if (!m_site.OnNewDocument()) {
        ShowError(QStringLiteral("The web site could not be created."));
        return;
    }
    AddNewPage(1);
    // Adding the page can fail and leave the site empty, so there may be no page 0 to mark.
    if (m_site.GetPageCount() > 0) {
        m_site.SetHomePage(m_site.GetPageStorageName(0));
        m_pageList->MarkHomePage(0);
    }
    OnUpdateTitle();
}

void CMainFrame::OnFileOpen()
{
    QFileDialog dialog(this, TextOr(61440, "Open"), GetLastDir(), doc_templates::SiteFileFilter());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ReadOnly);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (shell_dialogs::RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().front();
    OpenWebSite(path);
    // Remembered whether or not the site opened, so the next dialog starts where the user was
    // looking.
    SetLastDir(path, true);
}

bool CMainFrame::OpenWebSite(const QString& path)
{
    const bool opened = m_site.OnOpenDocument(path);
    // Runs after a failed open as well, so the page list and links show whatever the site holds
    // now and not the pages from before.
    OnSiteOpened();
    ScheduleUpdatePass();
    return opened;
}

void CMainFrame::OnSiteOpened()
{
    // Rebuilds the list and the links from nothing. An index in the page list is the index of the
    // same page in m_site, and the click, rename and delete handlers rely on that.
    m_pageList->DeleteAllPages();
    ResetSiteLinks();
    for (int i = 0; i < m_site.GetPageCount(); ++i) {
        m_pageList->AddPage(i, m_site.GetPageTitle(i), CPageListBar::kPageImage);
        AddPageToLinks(m_site.GetPageTitle(i));
    }
    MarkHomePage();
}

// Gives -1 for a site without pages. Otherwise it is the named home page, or page 0 when none is
// named or the named one is not found.
int CMainFrame::HomePageIndex() const
{
    if (m_site.GetPageCount() == 0)
        return -1;
    const int home = m_site.GetHomePage().isEmpty() ? -1 : m_site.FindPageByStorageName(m_site.GetHomePage());
    return home >= 0 ? home : 0;
}

void CMainFrame::MarkHomePage()
{
    m_pageList->MarkHomePage(HomePageIndex());
}

void CMainFrame::OnPageListClick(int index)
{
    // The index comes from the list and is checked against the site before use; a page whose
    // window cannot be opened changes nothing.
    if (index < 0 || index >= m_site.GetPageCount() || !m_site.OpenPageWindowAt(index))
        return;
    if (auto* window = dynamic_cast<CChildFrame*>(m_site.GetPageView(index, true)))
        m_mdi->setActiveSubWindow(window);
    // Activating the page window takes the focus, so it is handed back and the arrow keys go on
    // working in the list.
    m_pageList->List()->setFocus();
    ScheduleUpdatePass();
}

void CMainFrame::OnPageListRightClick(int index)
{
    // A right click first does what a left click does, then switches the home page. The range is
    // tested again below because OnPageListClick reports no result.
    OnPageListClick(index);
    if (index < 0 || index >= m_site.GetPageCount() || m_site.GetPageTitle(index).isEmpty())
        return;
    const QString storageName = m_site.GetPageStorageName(index);
    // Works as a switch: on the named home page it removes the name, on another page it moves the
    // name there. With page 2 named, a right click on it moves the mark to page 0.
    if (storageName != m_site.GetHomePage())
        m_site.SetHomePage(storageName);
    else
        m_site.SetHomePage(QString());
    // With no home page named the site treats its first page as home.
    MarkHomePage();
}

void CMainFrame::OnPageListLabelEdited(int index, const QString& text)
{
    // The site decides first. If the edited text is not usable or the site refuses the name, the
    // list's stored text and the links are left alone.
    const std::optional<CPageListBar::SEditedName> edit = m_pageList->GetEditedName(index, text);
    if (!edit || !m_site.RenamePage(edit->oldText, edit->newText))
        return;
    m_pageList->SetPageText(edit->index, edit->newText);
    RenamePageInLinks(edit->oldText, edit->newText);
    PostUpdateTitle(kTitlePageRenamed);
    ScheduleUpdatePass();
}

// Closes the site and tells whether it went. False means it is still open, for instance because
// the user cancelled, and closeEvent and OpenTemplate then stop.
bool CMainFrame::CloseWebSite(bool showWelcome)
{
    m_site.OnCloseDocument();
    // The list and links are emptied once the site reports success and has no pages left, so a
    // refused close keeps them matching the site.
    if (m_site.GetCloseResult() == 1 && m_site.GetPageCount() == 0) {
        // The preview shows the closed site's pages: it goes with them.
        ClosePreviewWindow();
        m_pageList->DeleteAllPages();
        ResetSiteLinks();
        if (showWelcome)
            m_app.RunWelcome();
    }
    ScheduleUpdatePass();
    return m_site.GetCloseResult() == 1;
}

bool CMainFrame::OpenTemplate(const QString& path)
{
    // A site that is open is closed first, asking whether to save it.
    if (IsSiteOpen() && !CloseWebSite(false))
        return false;
    // The extension has to be a known one and of the page template kind; anything else is reported
    // like a file that is missing.
    if (!QFileInfo(path).isFile() || !doc_templates::FindByExtension(path) ||
        doc_templates::FindByExtension(path)->resourceId != doc_templates::kPageTemplate) {
        ShowFileNotFound(path);
        return false;
    }
    // Loaded before the new site is created, so a file that cannot be read does not leave an empty
    // site behind.
    std::unique_ptr<CFolioDoc> page = LoadPageFile(path);
    if (!page)
        return false;
    if (!m_site.OnNewDocument())
        return false;
    const std::optional<QString> name = MakePageName(0);
    if (!name)
        return false;
    page->SetTitle(*name);
    // AddPage takes ownership and empties page, so the plain pointer is kept for SetPageModified
    // below.
    CFolioDoc* added = page.get();
    if (!m_site.AddPage(std::move(page), true))
        return false;
    m_pageList->InsertPage(m_site.GetPageTitle(0), CPageListBar::kPageImage);
    AddPageToLinks(*name);
    m_site.SetHomePage(m_site.GetPageStorageName(0));
    m_pageList->MarkHomePage(0);
    m_site.ApplyPageSettingsToAllPages();
    // Set after the site's settings have been applied, so that a template just opened does not
    // count as changed.
    m_site.SetPageModified(added, false);
    OnUpdateTitle();
    ScheduleUpdatePass();
    return true;
}

// Adds a loaded page to the open site and takes ownership of it, also on failure. The title is
// made from the document's own title and has to be set before the page goes in.
bool CMainFrame::AddDocToSite(std::unique_ptr<CFolioDoc> page, const QString& documentTitle)
{
    if (!page)
        return false;
    const std::optional<QString> name = MakePageName(0, startup::TemplatePageBase(documentTitle));
    if (!name)
        return false;
    page->SetTitle(*name);
    page->MakeUniqueName();
    // The count before is also the index of a page added at the end: with 3 pages the new one is
    // index 3. Comparing counts shows whether the site kept the page even when AddPage reports
    // failure.
    const int before = m_site.GetPageCount();
    const bool added = m_site.AddPage(std::move(page), true);
    // The list shows what the site holds, also a page kept unwritten.
    if (m_site.GetPageCount() > before)
        m_pageList->InsertPage(m_site.GetPageTitle(before), CPageListBar::kPageImage);
    if (!added)
        return false;
    AddPageToLinks(*name);
    return true;
}

// Adds up to count pages and stops at the first that fails, keeping those already added.
void CMainFrame::AddNewPage(int count)
{
    for (int i = 0; i < count; ++i) {
        const std::optional<QString> name = MakePageName(m_site.NextPageNumber());
        if (!name)
            break;
        // NewPage's result is not used; an unchanged count is what shows that no page was added.
        const int before = m_site.GetPageCount();
        m_site.NewPage(*name);
        if (m_site.GetPageCount() == before)
            break;
        m_pageList->InsertPage(m_site.GetPageTitle(before), CPageListBar::kPageImage);
        AddPageToLinks(*name);
    }
    ScheduleUpdatePass();
}

// Deletes the page of the active view after asking. Site, page list and links are changed in that
// order, the last two only if the site really lost a page.
void CMainFrame::ConfirmDeletePage()
{
    CFolioView* view = GetActiveFolioView();
    if (!view || !view->GetDocument())
        return;
    QMessageBox box(
        QMessageBox::Warning, QStringLiteral("Delete Page"),
        QStringLiteral("Are you sure you want to delete this page? \n\nThis can't be undone!\n\nTo "
                       "delete the page press OK, otherwise press Cancel."),
        QMessageBox::Ok | QMessageBox::Cancel, this);
    box.setTextFormat(Qt::PlainText);
    if (shell_dialogs::RunModal(box) != QMessageBox::Ok)
        return;
    // The page of the view, by its document: a window title can lag behind a rename.
    const int index = m_site.FindPageIndexOfDocument(view->GetDocument());
    if (index < 0)
        return;
    // By index: two titles may differ only in letter case.
    const int count = m_site.GetPageCount();
    // Copied now, because the links are keyed by title and the site no longer knows it once the
    // page has gone.
    const QString title = m_site.GetPageTitle(index);
    m_site.DeletePageAt(index);
    if (m_site.GetPageCount() < count) {
        m_pageList->DeletePageAt(index);
        RemovePageFromLinks(title);
    }
    // Deleting shifts the later indexes and may have removed the home page itself, so the mark is
    // worked out again.
    MarkHomePage();
    ScheduleUpdatePass();
}

void CMainFrame::SetHighlightMode(int mode)
{
    CUserPreferences& preferences = CUserPreferences::Instance();
    // Choosing the mode already set is common and would otherwise redraw the pages for nothing.
    if (preferences.m_whatToHighlight == mode)
        return;
    preferences.m_whatToHighlight = mode;
    m_site.UpdateAllPages();
}

void CMainFrame::OnWebSiteProperties()
{
    // Taken before the dialog, which changes m_site directly; comparing with it afterwards shows
    // whether the pages need a redraw.
    const bool html32Before = m_site.GetBuildHTML32();
    if (ShowWebSiteProperties(m_site, this, &shell_dialogs::RunModal) != QDialog::Accepted)
        return;
    m_pageList->update();
    if (CGalleryTabSet* tabs = GalleryTabs())
        tabs->RefreshCurrent();
    // Which text becomes a picture follows the HTML 3.2 setting.
    if (CUserPreferences::Instance().m_whatToHighlight == highlight_mode::kTextAsPictures &&
        m_site.GetBuildHTML32() != html32Before)
        m_site.UpdateAllPages();
}

// ---------------------------------------------------------------------------------------
// Title

void CMainFrame::PostUpdateTitle(int)
{
    // Merges requests as ScheduleUpdatePass does: several renames or activations in a row give one
    // title update. The reason passed in has no effect on that.
    if (m_bTitlePending)
        return;
    m_bTitlePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // A direct call of OnUpdateTitle clears the flag, so the queued one has nothing left
            // to do.
            if (m_bTitlePending)
                OnUpdateTitle();
        },
        Qt::QueuedConnection);
}

void CMainFrame::OnUpdateTitle()
{
    // Cleared first, so a change made while the titles are being written can ask for another
    // update.
    m_bTitlePending = false;
    ++m_nTitleUpdates;
    QString title = TextOr(kTitleStringId, "Lattica");
    if (IsSiteOpen())
        title += QStringLiteral(" - ") + m_site.GetSiteName();
    setWindowTitle(title);
    for (CChildFrame* window : PageWindows())
        window->UpdateTitle();
}

// ---------------------------------------------------------------------------------------
// Placement and closing

void CMainFrame::RememberPlacement()
{
    // Sizes set before the window is first shown, such as the default one in the constructor, must
    // not overwrite the stored placement.
    if (!isVisible())
        return;
    CUserPreferences& preferences = CUserPreferences::Instance();
    const Qt::WindowStates state = windowState();
    // A minimised window keeps the flag it had, so it comes back as it was.
    if (state & Qt::WindowMinimized)
        return;
    preferences.m_maximized = (state & Qt::WindowMaximized) ? 1 : 0;
    // The rectangle is stored for a normal window alone. While maximised or full screen the older
    // rectangle stays, and it is the size the window returns to.
    if (!(state & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        preferences.m_frameRect = FromQRect(geometry());
}

// This handler and the move and resize handlers below feed RememberPlacement, so the preferences
// are current while the program runs and closing needs no extra step.
void CMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        RememberPlacement();
}

void CMainFrame::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    RememberPlacement();
}

void CMainFrame::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    RememberPlacement();
}

void CMainFrame::SaveBarLayout()
{
    bar_layout::SaveBarLayout(CUserPreferences::Instance(), *this, *m_barHost, GalleryBar(), m_pageList);
}

void CMainFrame::SetPrompt(const QString& text)
{
    // Leaves an unchanged text alone, which spares the status bar a repaint and a change signal.
    if (statusBar()->currentMessage() != text)
        statusBar()->showMessage(text);
}

QString CMainFrame::Prompt() const
{
    return statusBar()->currentMessage();
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // Done before the questions, while the bars still stand as the user left them; it is saved
    // even if the close is then cancelled.
    SaveBarLayout();
    // A changed page loaded outside the site asks first whether to save it.
    for (QMdiSubWindow* window : m_mdi->subWindowList())
        if (auto* page = qobject_cast<CChildFrame*>(window);
            page && IsLoosePage(page->GetDocument()) && !page->close()) {
            event->ignore();
            return;
        }
    // The site is asked last, and without the welcome window, since the program is ending. A
    // cancel there keeps the main window open.
    if (IsSiteOpen() && !CloseWebSite(false)) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

// ---------------------------------------------------------------------------------------
// Shell services

site_services::Answer CMainFrame::AskYesNoCancel(const QString& text)
{
    switch (shell_dialogs::MessageBox(this, text, QMessageBox::Question,
                                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes:
        return site_services::Answer::Yes;
    case QMessageBox::No:
        return site_services::Answer::No;
    // Closing the box without an answer counts as Cancel, so the caller stops and does not go on
    // unsaved.
    default:
        return site_services::Answer::Cancel;
    }
}

bool CMainFrame::AskYesNo(const QString& text)
{
    return shell_dialogs::MessageBox(this, text, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

void CMainFrame::ShowError(const QString& text)
{
    CErrorDlg(this).ShowError(text);
}

void CMainFrame::OnSaveWebSite(bool toInternet)
{
    if (!IsSiteOpen())
        return;
    // Both ways report through a result code, and the text for the user is taken from the site, so
    // any failure inside has to leave its text there.
    const int result = toInternet ? publishing::SaveWebSiteToInternet(m_site, *this)
                                  : publishing::SaveWebSiteToHardDrive(m_site, *this);
    if (result != CWebSiteDoc::kBuildSucceeded)
        ShowError(m_site.GetErrorText());
}

bool CMainFrame::AskHardDriveFolder(QString& folder, bool& testAfterSaving)
{
    CSaveToHardDriveDlg dialog(this);
    // Both results are written on OK alone; after a cancel the caller's values are unchanged.
    if (dialog.DoModal() != kIdOk)
        return false;
    folder = dialog.RememberFolder();
    testAfterSaving = dialog.GetTestAfterSaving();
    return true;
}

void CMainFrame::OpenInBrowser(const QString& path)
{
    m_app.OpenURL(path, true, false);
}

void CMainFrame::SetPaneText(int pane, const QString& text)
{
    // Pane 0 is the message area that prompts use too, so a later prompt replaces this text.
    if (pane == 0) {
        statusBar()->showMessage(text);
        return;
    }
    // Other pane numbers share this one label, made on first use. As a permanent widget it stays
    // in view while messages are shown.
    if (!m_addressPane) {
        m_addressPane = new QLabel(this);
        statusBar()->addPermanentWidget(m_addressPane);
    }
    m_addressPane->setText(text);
}

QString CMainFrame::PaneText(int pane) const
{
    if (pane == 0)
        return statusBar()->currentMessage();
    return m_addressPane ? m_addressPane->text() : QString();
}

void CMainFrame::ShowMessage(const QString& text)
{
    shell_dialogs::MessageBox(this, text, QMessageBox::Warning, QMessageBox::Ok);
}

int CMainFrame::RunDialog(QDialog& dialog)
{
    return shell_dialogs::RunModal(dialog);
}

CWebView* CMainFrame::GetActiveWebView() const
{
    // Asks for any kind of view, since with true a preview would be skipped; the cast then turns a
    // page view into null.
    return qobject_cast<CWebView*>(GetActiveView(false));
}

// Closes the preview if there is one. Stopping at the first is enough, because OpenPreviewWindow
// calls this before it makes another.
void CMainFrame::ClosePreviewWindow()
{
    for (QMdiSubWindow* window : m_mdi->subWindowList()) {
        if (qobject_cast<CWebChildFrame*>(window)) {
            window->close();
            // Deleted at once instead of waiting for the close to do it, so that the window list
            // no longer holds the preview when this returns.
            delete window;
            break;
        }
    }
}

bool CMainFrame::OpenPreviewWindow()
{
    // The old preview goes before the new view is tried, so a failure below leaves no preview
    // open.
    ClosePreviewWindow();
    UINT error = 0;
    std::unique_ptr<CWebView> view = CWebView::Create(*this, error);
    if (!view) {
        ShowMessage(LoadString(error) + QLatin1Char('\n'));
        return false;
    }
    // Gives up ownership of the view. This has to come before the window is built, because the
    // CWebChildFrame constructor is given the frame and not the view.
    SetPendingView(view.release());
    auto* window = new CWebChildFrame(*this);
    m_mdi->addSubWindow(window);
    window->resize(m_mdi->viewport()->size());
    window->show();
    m_mdi->setActiveSubWindow(window);
    ScheduleUpdatePass();
    return true;
}

void CMainFrame::ShowInformation(const QString& text) const
{
    // The function is const, but a dialog needs its parent as a changeable widget, hence the cast.
    shell_dialogs::MessageBox(const_cast<CMainFrame*>(this), text, QMessageBox::Information, QMessageBox::Ok);
}

// The path is both the suggestion, giving folder and file name, and the result. It is written when
// a file was chosen and is left alone on cancel.
bool CMainFrame::PromptForSaveFileName(QString& path, bool saveCopy)
{
    QFileDialog dialog(this, saveCopy ? QStringLiteral("Save Copy As") : QStringLiteral("Save As"),
                       QFileInfo(path).absolutePath(), doc_templates::SiteFileFilter());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The site asks before it replaces a file.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectFile(QFileInfo(path).fileName());
    if (shell_dialogs::RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    path = doc_templates::WithSiteExtension(dialog.selectedFiles().front());
    return true;
}

QString CMainFrame::GetLastDir()
{
    return CUserPreferences::Instance().GetLastDir();
}

void CMainFrame::SetLastDir(const QString& path, bool isFile)
{
    CUserPreferences::Instance().SetLastDir(path, isFile);
}

void CMainFrame::AddToRecentFileList(const QString& path)
{
    CUserPreferences::Instance().RecentFiles().Add(path);
}

void CMainFrame::RefreshTitle(site_services::TitleReason reason)
{
    // Title and command state are both scheduled and not done here, so a document may call this in
    // the middle of a change.
    PostUpdateTitle(static_cast<int>(reason));
    ScheduleUpdatePass();
}

bool CMainFrame::IsShiftKeyDown() const
{
    // Asks the system for the keys held right now; the modifiers stored from the last event may be
    // out of date.
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

// Waits may nest. The first call alone sets the cursor and the last EndWaitCursor restores it:
// with two begins, the first end leaves the wait cursor on.
void CMainFrame::BeginWaitCursor()
{
    if (m_nWaitCursors++ == 0)
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

void CMainFrame::EndWaitCursor()
{
    // An end without a begin is ignored, so the count cannot go below zero and no foreign override
    // cursor is removed.
    if (m_nWaitCursors > 0 && --m_nWaitCursors == 0)
        QApplication::restoreOverrideCursor();
}

bool CMainFrame::GetInterfaceSounds() const
{
    return m_app.GetInterfaceSounds();
}

void CMainFrame::SetInterfaceSounds(bool on)
{
    m_app.SetInterfaceSounds(on);
}

std::unique_ptr<services::IProgressBar> CMainFrame::CreateProgressBar(int low, int high, int step)
{
    // The caller owns the result, and deleting it takes the bar off the status bar again.
    return std::make_unique<CStatusProgress>(*statusBar(), low, high, step);
}
