// sitetool wizard SITE.lsf TEMPLATE [--pick KEY=N]... [--text KEY=T]... [--photo KEY=FILE]...
//                  [--ctrl]
//
// Runs the page wizard on the template: --pick chooses the N-th item (from 0) of the
// gallery a chooser shows (KEY BACKGROUND for the page background), --text puts T into
// the text objects of the key in the format their text starts with, --photo gives every
// photo of the key the picture file. --ctrl adds the template unchanged, as Ctrl held
// while dropping it does. The page joins the site under a name made from the template's
// file name, and the site is saved. Exit 1, with the reason, when a key has no step, a
// choice or photo changes nothing, or the page was not added.
#include "WizardCommand.h"

#include "app/StartupRules.h"
#include "documents/FolioDoc.h"
#include "documents/WebSiteDoc.h"
#include "editor/KeyState.h"
#include "gallery/ArtDatabase.h"
#include "gallery/ContentPacks.h"
#include "gallery/GalleryItems.h"
#include "gallery/PageWizard.h"
#include "text/RichTextEngine.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace sitetool {
namespace {

struct SAnswer {
    QString option;
    QString key;
    QString value;
};

// The site's naming of an added page, as the program does it: the template's file name.
class CToolHost : public page_wizard::IPageWizardHost {
  public:
    explicit CToolHost(CWebSiteDoc& site) : m_site(site) {}
    bool AddDocToSite(std::unique_ptr<CFolioDoc> page, const QString& documentTitle) override
    {
        QStringList titles;
        for (int i = 0; i < m_site.GetPageCount(); ++i)
            titles << m_site.GetPageTitle(i);
        const std::optional<QString> name =
            startup::MakePageName(titles, 0, startup::TemplatePageBase(documentTitle));
        if (!name)
            return false;
        page->SetTitle(*name);
        page->MakeUniqueName();
        added = *name;
        return m_site.AddPage(std::move(page), true);
    }
    void ShowError(const QString& text) override { std::fprintf(stderr, "sitetool: %s\n", qPrintable(text)); }
    QString added;

  private:
    CWebSiteDoc& m_site;
};

void Fail(const QString& text)
{
    std::fprintf(stderr, "sitetool: %s\n", qPrintable(text));
}

bool Answer(page_wizard::CPageWizard& wizard, const SAnswer& answer, const CContentPackInfo& packs)
{
    using page_wizard::StepKind;
    const bool background = answer.key.compare(QLatin1String("BACKGROUND"), Qt::CaseInsensitive) == 0;
    for (const page_wizard::SWizardStep& step : wizard.GetSteps()) {
        const bool match =
            background ? step.kind == StepKind::Chooser && step.key.isEmpty()
                       : !step.key.isEmpty() && step.key.compare(answer.key, Qt::CaseInsensitive) == 0;
        if (!match)
            continue;
        if (answer.option == QLatin1String("--pick") && step.kind == StepKind::Chooser) {
            bool ok = false;
            const int item = answer.value.toInt(&ok);
            const std::optional<CBrowserTabInfo> tab = page_wizard::FindChooserTab(packs, step.props);
            if (!tab) {
                Fail(QStringLiteral("no gallery for %1").arg(answer.key));
                return false;
            }
            if (!ok || !wizard.ChooseItem(step, *tab, item)) {
                Fail(QStringLiteral("item %1 of the gallery changes nothing for %2")
                         .arg(answer.value, answer.key));
                return false;
            }
            return true;
        }
        if (answer.option == QLatin1String("--text") && step.kind == StepKind::Text) {
            CRichTextEngine edit;
            edit.StreamInRtf(wizard.GetText(step.key));
            edit.SetSel(0, -1);
            edit.ReplaceSel(answer.value);
            wizard.ApplyText(step.key, edit.StreamOutRtf());
            return true;
        }
        if (answer.option == QLatin1String("--photo") && step.kind == StepKind::Photo) {
            if (!wizard.ReplacePhotos(step.key, answer.value)) {
                Fail(QStringLiteral("the picture %1 was not placed").arg(answer.value));
                return false;
            }
            return true;
        }
    }
    Fail(QStringLiteral("the template has no step %1 for %2").arg(answer.key, answer.option));
    return false;
}

} // namespace

int WizardCommand(const QStringList& args)
{
    if (args.size() < 4)
        return 2;
    std::vector<SAnswer> answers;
    bool ctrl = false;
    for (int at = 4; at < args.size(); ++at) {
        const QString& option = args[at];
        if (option == QLatin1String("--ctrl")) {
            ctrl = true;
            continue;
        }
        if ((option != QLatin1String("--pick") && option != QLatin1String("--text") &&
             option != QLatin1String("--photo")) ||
            at + 1 >= args.size())
            return 2;
        const QString pair = args[++at];
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        if (equals <= 0)
            return 2;
        answers.push_back({option, pair.left(equals), pair.mid(equals + 1)});
    }
    CWebSiteDoc site;
    if (!site.OnOpenDocument(args[2])) {
        Fail(QStringLiteral("cannot open the site %1").arg(args[2]));
        return 1;
    }
    gallery_items::Install();
    // Gallery pictures are taken out of the art databases they are packed in.
    CArtDatabasePictures pictures;
    services::InstallPackedPictures(&pictures);
    CContentPackInfo packs;
    packs.LoadPrefs();
    CToolHost host(site);
    std::unique_ptr<CHeldKeys> held;
    if (ctrl)
        held = std::make_unique<CHeldKeys>(std::initializer_list<int>{Qt::Key_Control});
    const int result = page_wizard::RunWizard(args[3], host, [&](page_wizard::CPageWizard& wizard) {
        for (const SAnswer& answer : answers)
            if (!Answer(wizard, answer, packs))
                return false;
        return true;
    });
    services::InstallPackedPictures(nullptr);
    gallery_items::Uninstall();
    if (result != 1)
        return 1;
    if (!site.OnSaveDocument(args[2])) {
        Fail(QStringLiteral("cannot save the site %1").arg(args[2]));
        return 1;
    }
    std::printf("added page \"%s\"\n", qPrintable(host.added));
    return 0;
}

} // namespace sitetool
