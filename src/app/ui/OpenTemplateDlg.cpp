/*
 * Offers the installed templates in a list beside a preview and hands back the path of the picked
 * one. The constructor reads the gallery page, fills the list and m_items side by side, then
 * builds the preview over both and selects the first row. The preview and accept() turn an item
 * into a file by the same two steps, GetTemplateFileName and ResolveTemplatePath, so both arrive
 * at the same path. LayOut places the controls once and stores the distances that Stretch uses on
 * later resizes.
 */
#include "app/ui/OpenTemplateDlg.h"

#include "app/TemplatePack.h"
#include "app/ui/SharedDialogs.h"
#include "app/ui/ShellDialogs.h"
#include "app/ui/TemplatePreview.h"
#include "objects/FolioObj.h"
#include "platform/Exceptions.h"
#include "platform/Paths.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>

namespace {

// The dialog's size when it opens and its controls' places in it.
constexpr int kClientWidth = 480;
constexpr int kClientHeight = 320;
constexpr int kMargin = 7;
constexpr int kLabelHeight = 16;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;

} // namespace

COpenTemplateDlg::COpenTemplateDlg(QWidget* parent, int renderDelayMs) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Open Page Template"));
    setObjectName(QStringLiteral("OpenTemplateDlg"));

    // m_pPage stays null when no gallery page is found, and DoModal then returns at once. A page
    // that fails to load is replaced by an empty document instead, so the dialog still opens, with
    // an empty list.
    if (const std::optional<template_pack::SPageTemplates> templates = template_pack::Find();
        templates && !templates->galleryPage.isEmpty()) {
        m_strFolder = templates->templatesFolder;
        m_pPage = std::make_unique<CFolioDoc>();
        try {
            m_pPage->LoadFromFile(templates->galleryPage);
        } catch (const CException&) {
            // A page that cannot be read lists no templates.
            m_pPage = std::make_unique<CFolioDoc>();
        }
    }

    m_listLabel = new QLabel(QStringLiteral("Page Templates:"), this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("TemplateList"));
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_previewLabel = new QLabel(QStringLiteral("Preview:"), this);
    connect(m_ok, &QPushButton::clicked, this, &COpenTemplateDlg::accept);
    connect(m_cancel, &QPushButton::clicked, this, &COpenTemplateDlg::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { accept(); });

    FillList();
    m_preview = std::make_unique<CTemplatePreview>(
        this, *m_list, m_items,
        [this](const CFolioObj& item) { return ResolveTemplatePath(m_strFolder, GetTemplateFileName(item)); },
        renderDelayMs);
    m_preview->setObjectName(QStringLiteral("TemplatePreview"));
    // Connected before the first row is selected below, so that this selection already reaches the
    // preview.
    connect(m_list, &QListWidget::itemSelectionChanged, m_preview.get(),
            [this] { m_preview->OnSelChange(); });
    LayOut();

    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    m_list->setFocus();
}

COpenTemplateDlg::~COpenTemplateDlg() = default;

QString COpenTemplateDlg::GetTemplateFileName(const CFolioObj& item)
{
    // "Page Two Columns.x" gives "Two Columns.x", as only the first blank splits. After the trim
    // no blank can end the text, so the result is empty only when the whole keyword is.
    const QString keyword = item.GetWizardType().trimmed();
    const int blank = keyword.indexOf(QLatin1Char(' '));
    return blank < 0 ? keyword : keyword.mid(blank + 1);
}

QString COpenTemplateDlg::ResolveTemplatePath(const QString& folder, const QString& fileName)
{
    // Stored names count from the folder, also one written with a leading separator.
    QString relative = paths::ToSlashes(fileName.trimmed());
    // Without this "/a.x" would count as an absolute path. A name made of separators alone ends up
    // empty and gives an empty path.
    while (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    if (relative.isEmpty() || folder.isEmpty())
        return QString();
    if (const std::optional<QString> found = paths::LookupPath(folder, relative))
        return *found;
    return paths::JoinConfined(folder, relative);
}

void COpenTemplateDlg::FillList()
{
    if (!m_pPage)
        return;
    for (const auto& object : m_pPage->GetObjectList()) {
        const QString fileName = GetTemplateFileName(*object);
        // Skipped before either container grows: row n of the list must stay m_items[n].
        if (fileName.isEmpty())
            continue;
        const QString prompt = object->GetWizardPrompt();
        m_list->addItem(prompt.isEmpty() ? fileName : prompt);
        // A plain pointer into m_pPage, which keeps the object; it holds as long as the page is
        // neither replaced nor reloaded.
        m_items.push_back(object.get());
    }
}

void COpenTemplateDlg::LayOut()
{
    const int m = kMargin;
    resize(kClientWidth, kClientHeight);
    // With the constants above: the list spans y 25 to 281 and x 7 to 229, the buttons start at y
    // 288, and the preview starts at x 243 and is 230 wide.
    const int listTop = m + kLabelHeight + 2;
    const int buttonsTop = kClientHeight - m - kButtonHeight;
    const int listBottom = buttonsTop - m;
    const int listRight = (kClientWidth - 3 * m) / 2;
    m_listLabel->setGeometry(m, m, listRight - m, kLabelHeight);
    m_list->setGeometry(m, listTop, listRight - m, listBottom - listTop);
    m_ok->setGeometry(listRight - kButtonWidth, buttonsTop, kButtonWidth, kButtonHeight);
    m_cancel->setGeometry(listRight + m, buttonsTop, kButtonWidth, kButtonHeight);
    m_previewLabel->setGeometry(listRight + 2 * m, m, kClientWidth - listRight - 3 * m, kLabelHeight);
    m_preview->setGeometry(listRight + 2 * m, listTop, kClientWidth - m - (listRight + 2 * m),
                           listBottom - listTop);
    m_margin = m;
    m_buttonsFromBottom = kClientHeight - buttonsTop;
    m_listToButtons = buttonsTop - listBottom;
    m_minSize = QSize(kClientWidth, kClientHeight);
    setMinimumSize(m_minSize);
}

void COpenTemplateDlg::Stretch()
{
    // A resize event may come before the constructor has built the preview.
    if (!m_preview)
        return;
    const QSize now = size();
    if (now.width() < m_minSize.width() || now.height() < m_minSize.height()) {
        // Growing back brings another resize event, and that one does the placing.
        resize(now.expandedTo(m_minSize));
        return;
    }
    const int buttonsTop = now.height() - m_buttonsFromBottom;
    m_ok->move(m_ok->x(), buttonsTop);
    m_cancel->move(m_cancel->x(), buttonsTop);
    const QRect list = m_list->geometry();
    // The list grows in height only, the extra width goes to the preview. At a height of 420 the
    // buttons move to 388 and the list becomes 388 - 7 - 25 = 356 high. It is set before the
    // preview, which copies its height.
    m_list->setGeometry(list.x(), list.y(), list.width(), buttonsTop - m_listToButtons - list.y());
    const QRect preview = m_preview->geometry();
    m_preview->setGeometry(preview.x(), preview.y(), now.width() - m_margin - preview.x(), m_list->height());
    update();
}

void COpenTemplateDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    Stretch();
}

int COpenTemplateDlg::DoModal()
{
    if (!m_pPage)
        return kIdCancel;
    return shell_dialogs::RunModal(*this) == QDialog::Accepted ? kIdOk : kIdCancel;
}

void COpenTemplateDlg::accept()
{
    const int row = m_list->currentRow();
    // A row can be current without being selected. The path is then left as it was, and the dialog
    // still closes with OK, so callers have to test the path as well as the result.
    if (row >= 0 && row < static_cast<int>(m_items.size()) && m_list->currentItem()->isSelected())
        m_strTemplatePath = ResolveTemplatePath(m_strFolder, GetTemplateFileName(*m_items[row]));
    QDialog::accept();
}
