/*
 * Shows a web site's settings on three pages and writes them back into the CWebSiteDoc. Each page
 * finds the site through its sheet, fills its controls from it in OnInitDialog and hands the
 * values to the site's setters in OnOK. DoProperties has to store the site before the sheet runs,
 * since the pages ask for it by way of SiteOf. The General page also remembers whether it wrote
 * something different, and DoProperties reads that after the run to decide whether the pages of
 * the site must follow.
 */
#include "editor/ui/WebSitePropertySheet.h"

#include "common/FileUtils.h"
#include "documents/WebSiteDoc.h"
#include "documents/ui/ColorSwatch.h"
#include "editor/EditorShell.h"
#include "platform/StringTable.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr UINT kSitePropertiesCaptionId = 263;
constexpr int kMinPageSide = 392;
constexpr int kMaxPageSide = 32767;
constexpr int kMinMargin = 8;
// Twice this is 392, the same as kMinPageSide, so two opposite margins at their maximum just fill
// the smallest page. Keep the two limits in step when one of them changes.
constexpr int kMaxMargin = 196;

// Gives nullptr for a sheet of another type and for one whose DoProperties has not stored a site
// yet, so every caller tests the result.
CWebSiteDoc* SiteOf(CObjectPropertySheet* sheet)
{
    auto* siteSheet = dynamic_cast<CWebSitePropertySheet*>(sheet);
    return siteSheet ? siteSheet->GetSite() : nullptr;
}

// General: minimum page size, resize margins, automatic resizing and the link colours.
class CPropertyWebSiteGeneral : public CObjectPropertyPage {
  public:
    CPropertyWebSiteGeneral() : CObjectPropertyPage(323, QStringLiteral("General")) {}
    // Whether an OK or Apply wrote settings that differ from what the site held.
    bool GetChanged() const { return m_bChanged; }

    void OnOK() override
    {
        CWebSiteDoc* site = SiteOf(Sheet());
        // The control pointers stay null until OnInitDialog has run, so a page that is not
        // initialized must not read them.
        if (!IsInitialized() || !site)
            return;
        const CSize size(IntValue(m_width), IntValue(m_height));
        const CSize margins(IntValue(m_marginX), IntValue(m_marginY));
        const bool autoResize = m_auto->isChecked();
        // Once set it stays set: an Apply's change must still reach the pages.
        if (autoResize != site->GetAutoResize() || size != site->GetMinPageSize() ||
            margins != site->GetResizeMargins() || m_crLink != site->GetLinkColor() ||
            m_crVisited != site->GetVisitedLinkColor())
            m_bChanged = true;
        // The setters have to follow the comparison above, which needs the site's old values. Set
        // first, both sides would agree and m_bChanged would stay false.
        site->SetAutoResize(autoResize);
        site->SetMinPageSize(size.cx, size.cy);
        site->SetResizeMargins(margins.cx, margins.cy);
        site->SetVisitedLinkColor(m_crVisited);
        site->SetLinkColor(m_crLink);
    }

  protected:
    void OnInitDialog() override
    {
        // The controls are built even without a site, from fallback values; OnOK then returns
        // before it writes anything.
        CWebSiteDoc* site = SiteOf(Sheet());
        const CSize size = site ? site->GetMinPageSize() : CSize();
        const CSize margins = site ? site->GetResizeMargins() : CSize(kMinMargin, kMinMargin);
        m_crLink = site ? site->GetLinkColor() : 0;
        m_crVisited = site ? site->GetVisitedLinkColor() : 0;
        m_width = AddIntField(QStringLiteral("edit1007"), size.cx, kMinPageSide, kMaxPageSide);
        m_height = AddIntField(QStringLiteral("edit1190"), size.cy, kMinPageSide, kMaxPageSide);
        m_marginX = AddIntField(QStringLiteral("edit1222"), margins.cx, kMinMargin, kMaxMargin);
        m_marginY = AddIntField(QStringLiteral("edit1228"), margins.cy, kMinMargin, kMaxMargin);
        m_auto = new QCheckBox(tr("&Automatically resize pages according to content"), this);
        m_auto->setObjectName(QStringLiteral("check1240"));
        m_auto->setChecked(site && site->GetAutoResize());
        auto* form = new QFormLayout(this);
        form->addRow(tr("Minimum page &width:"), m_width);
        form->addRow(tr("Minimum page &height:"), m_height);
        form->addRow(tr("&Left / Right margin:"), m_marginX);
        form->addRow(tr("&Top / Bottom margin:"), m_marginY);
        form->addRow(m_auto);
        // Adds one row of swatch and button for a colour member. Both lambdas keep the member's
        // address instead of its value, so the swatch reads the current colour each time it asks,
        // and the button can replace it. The member belongs to this page, which is also the parent
        // of both widgets.
        const auto colorRow = [this, form](COLORREF* color, int swatchId, int buttonId, const QString& text) {
            auto* swatch = new CColorSwatch([color] { return *color; }, this);
            swatch->setObjectName(QStringLiteral("static%1").arg(swatchId));
            swatch->setMinimumSize(48, 22);
            auto* button = new QPushButton(text, this);
            button->setObjectName(QStringLiteral("button%1").arg(buttonId));
            // A QPushButton in a QDialog is auto-default unless told otherwise, and Enter in a
            // number field could then open the colour choice.
            button->setAutoDefault(false);
            connect(button, &QPushButton::clicked, this, [color, swatch] {
                // The choice goes into a local first, so the member keeps its colour when
                // ChooseColor returns false.
                COLORREF chosen = 0;
                if (services::EditorShell().ChooseColor(chosen)) {
                    *color = chosen;
                    // The swatch does not notice that the value behind its pointer changed;
                    // without this it would go on showing the old colour.
                    swatch->update();
                }
            });
            form->addRow(swatch, button);
        };
        colorRow(&m_crLink, 1224, 1225, tr("Select &standard link color..."));
        colorRow(&m_crVisited, 1226, 1227, tr("Select &visited link color..."));
    }

  private:
    QLineEdit* m_width = nullptr;
    QLineEdit* m_height = nullptr;
    QLineEdit* m_marginX = nullptr;
    QLineEdit* m_marginY = nullptr;
    QCheckBox* m_auto = nullptr;
    // The colours as picked on this page. The site gets them in OnOK, so leaving without OK or
    // Apply drops them.
    COLORREF m_crLink = 0;
    COLORREF m_crVisited = 0;
    bool m_bChanged = false;
};

// Web Search Information: authors, key words and description of every page's head.
class CPropertySearchInfo : public CObjectPropertyPage {
  public:
    CPropertySearchInfo() : CObjectPropertyPage(322, QStringLiteral("Web Search Information")) {}

    // Keeps no record of a change, so new search texts alone do not make DoProperties call
    // ApplyPageSettingsToAllPages.
    void OnOK() override
    {
        CWebSiteDoc* site = SiteOf(Sheet());
        if (!IsInitialized() || !site)
            return;
        // The cleaned text goes back into the field as well, so that after an Apply the page shows
        // exactly what was handed to the site.
        const auto clean = [](QLineEdit* edit) {
            QString text = edit->text();
            RemoveSpecialChars(text, false);
            edit->setText(text);
            return text;
        };
        site->SetAuthors(clean(m_authors));
        site->SetKeywords(clean(m_keywords));
        site->SetDescription(clean(m_description));
    }

  protected:
    void OnInitDialog() override
    {
        CWebSiteDoc* site = SiteOf(Sheet());
        const auto edit = [this](const QString& text, int id) {
            auto* e = new QLineEdit(text, this);
            e->setObjectName(QStringLiteral("edit%1").arg(id));
            return e;
        };
        m_authors = edit(site ? site->GetAuthors() : QString(), 1207);
        m_keywords = edit(site ? site->GetKeywords() : QString(), 1208);
        m_description = edit(site ? site->GetDescription() : QString(), 1007);
        auto* form = new QFormLayout(this);
        form->addRow(tr("Web site's &Author(s):"), m_authors);
        form->addRow(tr("&Key Words:"), m_keywords);
        form->addRow(new QLabel(tr("Separate key words with commas or spaces."), this));
        form->addRow(tr("&Description:"), m_description);
        form->addRow(new QLabel(tr("Search engines show this description with your site."), this));
    }

  private:
    QLineEdit* m_authors = nullptr;
    QLineEdit* m_keywords = nullptr;
    QLineEdit* m_description = nullptr;
};

// Advanced: picture format, HTML versions, script errors and upload placement.
class CPropertyWebSiteAdvanced : public CObjectPropertyPage {
  public:
    CPropertyWebSiteAdvanced() : CObjectPropertyPage(324, QStringLiteral("Advanced")) {}

    void OnOK() override
    {
        CWebSiteDoc* site = SiteOf(Sheet());
        if (!IsInitialized() || !site)
            return;
        // The ids are 0 for GIF and 1 for PNG. checkedId() would be -1 with no button checked,
        // which would count as PNG here, but OnInitDialog checks one whenever there is a site.
        site->SetUsePNG(m_format->checkedId() != 0);
        const int html = m_html->checkedId();
        // One choice becomes two flags: id 0 gives 3.2 alone, id 1 gives 4.0 alone and id 2 sets
        // both. No choice switches both off.
        site->SetBuildHTML32(html != 1);
        site->SetBuildHTML40(html != 0);
        site->SetSuppressScriptErrors(m_suppress->isChecked());
        site->SetUploadPlacement(m_placement->checkedId());
    }

  protected:
    void OnInitDialog() override
    {
        CWebSiteDoc* site = SiteOf(Sheet());
        auto* layout = new QVBoxLayout(this);
        const auto group = [this, layout](const QString& title) {
            auto* box = new QGroupBox(title, this);
            layout->addWidget(box);
            return std::pair{box, new QVBoxLayout(box)};
        };
        // The ids in the Radio calls below must agree with those that OnOK reads and that button()
        // looks up at the end of this method.
        m_format = new QButtonGroup(this);
        auto [formatBox, formatLayout] = group(tr("For transparent and index-colored graphics"));
        formatLayout->addWidget(
            Radio(formatBox, m_format, tr("Use &Graphics Interchange Format (.GIF) files"), 1079, 0));
        formatLayout->addWidget(
            Radio(formatBox, m_format, tr("Use &Portable Network Graphics (.PNG) files"), 1078, 1));
        m_html = new QButtonGroup(this);
        auto [htmlBox, htmlLayout] = group(tr("When creating your web site's pages"));
        htmlLayout->addWidget(Radio(htmlBox, m_html, tr("Use HTML &3.2 only"), 1080, 0));
        htmlLayout->addWidget(Radio(htmlBox, m_html, tr("Use HTML &4.0 only"), 1081, 1));
        htmlLayout->addWidget(Radio(htmlBox, m_html, tr("Use &both HTML 3.2 and 4.0"), 1082, 2));
        m_suppress = new QCheckBox(tr("&Suppress JavaScript error messages"), this);
        m_suppress->setObjectName(QStringLiteral("check1245"));
        layout->addWidget(m_suppress);
        m_placement = new QButtonGroup(this);
        auto [uploadBox, uploadLayout] = group(tr("When uploading your web site"));
        uploadLayout->addWidget(
            Radio(uploadBox, m_placement, tr("Place this web site in a &folder"), 1287, 0));
        uploadLayout->addWidget(
            Radio(uploadBox, m_placement, tr("Place this web site as the &root web site"), 1286, 1));
        layout->addStretch(1);
        // Without a site the radio buttons all stay unchecked, which does no harm because OnOK
        // returns early in that case too.
        if (!site)
            return;
        m_format->button(site->GetUsePNG() ? 1 : 0)->setChecked(true);
        const bool h32 = site->GetBuildHTML32();
        const bool h40 = site->GetBuildHTML40();
        // The reverse of the mapping in OnOK. A site with neither flag set falls into the last
        // case and shows as both (id 2), so the next OK stores both flags as true.
        m_html->button(h32 && !h40 ? 0 : (h40 && !h32 ? 1 : 2))->setChecked(true);
        m_suppress->setChecked(site->GetSuppressScriptErrors());
        // Any stored placement other than 1 shows as the folder choice, and OK then writes 0 for
        // it.
        if (QAbstractButton* b = m_placement->button(site->GetUploadPlacement() == 1 ? 1 : 0))
            b->setChecked(true);
    }

  private:
    QButtonGroup* m_format = nullptr;
    QButtonGroup* m_html = nullptr;
    QCheckBox* m_suppress = nullptr;
    QButtonGroup* m_placement = nullptr;
};

} // namespace

CWebSitePropertySheet::CWebSitePropertySheet(const QString& caption, QWidget* parent)
    : CObjectPropertySheet(caption, parent)
{
}

int CWebSitePropertySheet::DoProperties(CWebSiteDoc& site,
                                        const std::function<void(CObjectPropertySheet&)>& runner)
{
    // Must come before the sheet runs: SiteOf returns nullptr until then, and the pages would come
    // up without the site's values.
    m_pSite = &site;
    auto general = std::make_unique<CPropertyWebSiteGeneral>();
    // AddPage takes ownership, so a plain pointer is kept to ask the page for its flag once the
    // sheet has run.
    CPropertyWebSiteGeneral* generalPage = general.get();
    AddPage(std::move(general));
    AddPage(std::make_unique<CPropertySearchInfo>());
    AddPage(std::make_unique<CPropertyWebSiteAdvanced>());
    for (int i = 0; i < GetPageCount(); ++i)
        GetPage(i)->SetHasHelp(false);
    SetActivePage(0);
    if (runner)
        runner(*this);
    else
        exec();
    // The flag also covers an Apply before a Cancel: site and pages must agree.
    if (generalPage->GetChanged())
        site.ApplyPageSettingsToAllPages();
    // With a runner this is whatever result the runner left in the dialog; the runner itself
    // returns nothing.
    return result();
}

int ShowWebSiteProperties(CWebSiteDoc& site, QWidget* parent, const std::function<int(QDialog&)>& run)
{
    CWebSitePropertySheet sheet(LoadString(kSitePropertiesCaptionId), parent);
    if (!run)
        return sheet.DoProperties(site);
    // Takes the return value of run, which can differ from the sheet's own result(). The lambda
    // may capture it by reference because DoProperties calls it before returning.
    int answer = QDialog::Rejected;
    sheet.DoProperties(site, [&](CObjectPropertySheet& s) { answer = run(s); });
    return answer;
}
