/*
 * Checks the swatches a gallery paints and what happens when a gallery item is dropped on a page.
 * The swatch tests compare sizes, key colours and single pixels, with no page involved. The drop
 * tests build drag data with Drag, pass it to the view's OnDrop, then look at the page's objects
 * and its undo history. Their fixture installs process-wide helpers, a shell that answers the
 * colour question and a maker of alphabet text, and has to remove them before its own members die.
 * The last swatch colour is also shared state, so SetUp resets it for each test.
 */
#include "gallery/GalleryItems.h"
#include "documents/FolioDoc.h"
#include "editor/KeyState.h"
#include "editor/TransferData.h"
#include "editor/UndoManager.h"
#include "editor/ui/FolioView.h"
#include "objects/GraphicObject.h"
#include "platform/StringTable.h"
#include "text/RichTextEngine.h"
#include "text/TextObject.h"

#include "../editor/EditorShellFake.h"

#include <QMimeData>
#include <gtest/gtest.h>
#include <set>

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kBlue = RGB(0x33, 0x66, 0xCC);
constexpr COLORREF kRed = RGB(255, 0, 0);

// A COLORREF holds red in its lowest byte and a QRgb holds blue there, so the two can't be
// compared directly. kBlue is 0xCC6633 as a COLORREF and becomes 0xFF3366CC here, with full alpha.
QRgb Rgb(COLORREF c)
{
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Collects the distinct colours of an image. Alpha is forced to 255 so that pixels differing only
// in alpha count as one colour, and so that the results match those of Rgb.
std::set<QRgb> Colours(const QImage& image)
{
    std::set<QRgb> out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            out.insert(image.pixel(x, y) | 0xFF000000u);
    return out;
}

// Runs 7 styles, 3 colours and 2 kinds, 42 cases in all, through both makers: MakeSwatchPicture
// for the page object and PaintSwatch for the bare image. One style name is in lower case because
// names must match in any case.
TEST(SwatchTest, EveryStyleColourAndKindGivesItsPicture)
{
    const QStringList styles = {"ROUNDED", "outlinerounded", "FILLET", "OUTLINEFILLET", "OUTLINEFLAT", "3D",
                                "FLAT"};
    for (const QString& style : styles)
        for (COLORREF color : {kWhite, kBlack, kBlue})
            for (int kind : {kContentButtons, kContentBackgrounds}) {
                // Added to each failure message, since the loops would otherwise hide which case
                // failed.
                const std::string where =
                    QStringLiteral("%1 %2 %3").arg(style).arg(color, 6, 16).arg(kind).toStdString();
                const CContentProps props(static_cast<DWORD>(kind), 0);
                const CSize size = gallery_items::SwatchSize(props);
                EXPECT_EQ(size, kind == kContentButtons ? CSize(100, 25) : CSize(100, 100)) << where;
                // The offset (7, 9) shows that the position is honoured: a button must span (7, 9)
                // to (107, 34), a background (7, 9) to (107, 109).
                std::unique_ptr<CGraphicObject> picture =
                    gallery_items::MakeSwatchPicture(props, style, color, CPoint(7, 9));
                EXPECT_EQ(picture->GetBounds(false), CRect(7, 9, 107, 9 + size.cy)) << where;

                const gallery_items::SwatchBitmap swatch = gallery_items::PaintSwatch(style, color, size);
                const QImage& image = swatch.image;
                ASSERT_EQ(image.size(), QSize(size.cx, size.cy)) << where;
                const QRgb centre = image.pixel(size.cx / 2, size.cy / 2) | 0xFF000000u;
                // The outline variants contain these words too, so OUTLINEFILLET counts as
                // rounded, while OUTLINEFLAT, FLAT and 3D do not.
                const bool rounded = style.contains("ROUNDED", Qt::CaseInsensitive) ||
                                     style.contains("FILLET", Qt::CaseInsensitive);
                const bool outline = style.startsWith("OUTLINE", Qt::CaseInsensitive);
                EXPECT_EQ(swatch.transparent, rounded) << where;
                EXPECT_EQ(picture->GetTransparencyMode() != 0, rounded) << where;
                // An outline style uses the colour for its frame alone and is white inside, so its
                // centre tells nothing about the colour.
                EXPECT_EQ(centre, outline ? Rgb(kWhite) : Rgb(color)) << where;
                std::set<QRgb> allowed = {Rgb(color), Rgb(kWhite)};
                if (rounded) {
                    // The key has to differ from every colour the swatch shows, or parts of the
                    // shape would turn transparent. Blue can use black; white and black swatches
                    // use red.
                    const COLORREF key = color == kWhite || color == kBlack ? kRed : kBlack;
                    EXPECT_EQ(swatch.key, key) << where;
                    EXPECT_EQ(picture->GetTransparentColor(), key) << where;
                    // Two opposite corners lie outside the rounded shape, so they must hold the
                    // key colour.
                    EXPECT_EQ(image.pixel(0, 0) | 0xFF000000u, Rgb(key)) << where;
                    EXPECT_EQ(image.pixel(size.cx - 1, size.cy - 1) | 0xFF000000u, Rgb(key)) << where;
                    allowed.insert(Rgb(key));
                }
                // The bevel is three one-pixel rings. The diagonal pixels (0,0), (1,1) and (2,2)
                // sample the upper left edges and their mirror images the lower right ones; these
                // shades join the allowed set unchecked and are tested separately below.
                if (style == "3D") {
                    for (int ring = 0; ring < 3; ++ring) {
                        allowed.insert(image.pixel(ring, ring) | 0xFF000000u);
                        allowed.insert(image.pixel(size.cx - 1 - ring, size.cy - 1 - ring) | 0xFF000000u);
                    }
                    // White can't be made lighter, so its upper edge is expected to run from white
                    // at the rim through 0xCC to 0x99 inside.
                    if (color == kWhite)
                        for (int ring = 0; ring < 3; ++ring)
                            EXPECT_EQ(image.pixel(ring, ring) | 0xFF000000u,
                                      (QList<QRgb>{qRgb(255, 255, 255), qRgb(0xCC, 0xCC, 0xCC),
                                                   qRgb(0x99, 0x99, 0x99)}[ring]))
                                << where << ring;
                    // The mirror case: black can't be made darker, so its lower edge runs from
                    // black at the rim through 0x33 to 0x66 inside.
                    if (color == kBlack)
                        for (int ring = 0; ring < 3; ++ring)
                            EXPECT_EQ(image.pixel(size.cx - 1 - ring, size.cy - 1 - ring) | 0xFF000000u,
                                      (QList<QRgb>{qRgb(0, 0, 0), qRgb(0x33, 0x33, 0x33),
                                                   qRgb(0x66, 0x66, 0x66)}[ring]))
                                << where << ring;
                    // The fill and two shades for each of the three rings make 7. White and black
                    // swatches have fewer, as one ring equals the fill.
                    EXPECT_LE(Colours(image).size(), 7u) << where;
                }
                // A smoothed edge would bring in blended tones and fail here. Next to a key colour
                // such tones would stay visible as a fringe, since only exact matches are
                // transparent.
                for (QRgb seen : Colours(image))
                    EXPECT_TRUE(allowed.count(seen)) << where << " stray " << std::hex << seen;
            }
}

// Blue can go both ways, unlike white and black, so here the direction of the shading is tested
// and not its exact values.
TEST(SwatchTest, ABlueBevelIsLighterAboveAndDarkerBelow)
{
    const QImage image = gallery_items::PaintSwatch("3d", kBlue, CSize(100, 25)).image;
    for (int ring = 0; ring < 3; ++ring) {
        EXPECT_GT(qGray(image.pixel(ring, ring)), qGray(Rgb(kBlue))) << ring;
        // 99 and 24 are the last column and row of the 100 x 25 image.
        EXPECT_LT(qGray(image.pixel(99 - ring, 24 - ring)), qGray(Rgb(kBlue))) << ring;
    }
    EXPECT_EQ(image.pixel(50, 12) | 0xFF000000u, Rgb(kBlue));
}

class CCountingShell : public CFakeEditorShell {
  public:
    bool ChooseColor(COLORREF& chosen) override
    {
        ++asked;
        // Read before the base call, because chosen is a reference that the answer may be written
        // to. It thus keeps the colour the dialog would have opened with.
        offeredColor = chosen;
        return CFakeEditorShell::ChooseColor(chosen);
    }
    int asked = 0;
    COLORREF offeredColor = 0;
};

// Leaves two traces of a call: the folder it was given and a 20 x 20 object at the drop point. A
// test can therefore tell whether the maker was reached and with what text.
class CFakeAlphabet : public gallery_items::IAlphabetText {
  public:
    bool AddGraphicalAlphabetText(CPageSelection& selection, const CPoint& at, const QString& folder) override
    {
        folders << folder;
        auto picture = std::make_unique<CGraphicObject>(CRect(at.x, at.y, at.x + 20, at.y + 20));
        selection.GetDocument()->AddObject(std::move(picture));
        return true;
    }
    QStringList folders;
};

class GalleryDropTest : public ::testing::Test {
  protected:
    // The history is installed before the test touches the page, and the shell before any drop can
    // ask for a colour. The last swatch colour outlives a test, so it is set to black for a known
    // start.
    void SetUp() override
    {
        CUndoManager::InstallAsPageHistory();
        gallery_items::Install();
        gallery_items::InstallAlphabetText(&alphabet);
        gallery_items::SetLastSwatchColor(kBlack);
        services::InstallEditorShell(&shell);
        page.SetAutoResize(false);
        page.SetPageSize(600, 500);
        view = std::make_unique<CFolioView>(&page);
        view->resize(500, 400);
        view->show();
        view->OnActivateView(true);
    }
    // The view goes first, while the page it points to and the helpers are still there. The shell
    // and the alphabet are members of this fixture, so leaving them installed would leave dangling
    // pointers. Some tests have already removed a helper themselves, so removing it twice must do
    // no harm.
    void TearDown() override
    {
        view.reset();
        services::InstallEditorShell(nullptr);
        gallery_items::InstallAlphabetText(nullptr);
        gallery_items::Uninstall();
    }

    // Builds what a drag from the gallery would carry. Take moves the data out because the source
    // dies when this returns. A refused key gives a null source, which the cast passes on as null,
    // so the result is null too.
    std::unique_ptr<QMimeData> Drag(int kind, const CRect& rect, const QString& key, const QString& value)
    {
        const CContentProps props(static_cast<DWORD>(kind), 0);
        std::unique_ptr<IDataSource> source = gallery_items::CreateFormatTransfer(&props, rect, key, value);
        auto* mime = dynamic_cast<CMimeDataSource*>(source.get());
        return mime ? mime->Take() : nullptr;
    }
    // ClientToDoc changes its argument in place; taking the point by value leaves the caller's
    // client point usable for the drop itself.
    CPoint Doc(CPoint client)
    {
        view->ClientToDoc(client);
        return client;
    }
    // The edit control must exist before text can be put into it, so the order of these calls
    // matters. The raw pointer is taken before the move; the page owns the object from then on.
    CTextObject* AddText(const CRect& rect, const QString& text)
    {
        auto object = std::make_unique<CTextObject>(rect);
        object->SetDocument(&page);
        object->CreateEditControl(nullptr, rect.left, rect.top, rect.Width(), rect.Height(), nullptr);
        object->GetEditCtrl()->ReplaceSel(text);
        CTextObject* raw = object.get();
        page.AddObject(std::move(object));
        return raw;
    }
    static QString Face(CTextObject* text)
    {
        CHARFORMAT format;
        // The range 0 to -1 stands for the whole text, so the current selection has no influence.
        text->GetEditCtrl()->GetCharFormat(0, -1, format);
        return format.szFaceName;
    }
    // Dereferences without a check, so it relies on SetUp having installed the history.
    CUndoManager& History() { return *CUndoManager::Of(page); }

    CFolioDoc page;
    CCountingShell shell;
    CFakeAlphabet alphabet;
    std::unique_ptr<CFolioView> view;
};

// Unlike style names, the keys are matched with their case: "RGB?" makes a transfer and "rgb?"
// does not.
TEST_F(GalleryDropTest, OnlyFormatKeysMakeATransfer)
{
    EXPECT_NE(Drag(kContentButtons, CRect(), "RGB?", "FLAT"), nullptr);
    EXPECT_NE(Drag(kContentText, CRect(), "FNT_", "1"), nullptr);
    EXPECT_NE(Drag(kContentText, CRect(), "GRA_", "x"), nullptr);
    EXPECT_EQ(Drag(kContentText, CRect(), "rgb?", "x"), nullptr);
    EXPECT_EQ(Drag(kContentText, CRect(), "PATH ", "x"), nullptr);
    const auto font = Drag(kContentText, CRect(0, 0, 200, 32), "FNT_", "03000Liberation Serif");
    EXPECT_EQ(gallery_items::GetTransferFontSpec(font.get()), "03000Liberation Serif");
    EXPECT_FALSE(gallery_items::IsTransferFontSpecEmpty(font.get()));
    // A transfer with another key has no font spec, even though it carries a value.
    EXPECT_TRUE(gallery_items::IsTransferFontSpecEmpty(Drag(kContentText, CRect(), "GRA_", "x").get()));
    const auto colour = CreateTransferData(Drag(kContentButtons, CRect(), "RGB?", "3D").get());
    ASSERT_NE(colour, nullptr);
    EXPECT_TRUE(gallery_items::IsColorSwatch(*colour));
}

TEST_F(GalleryDropTest, AColourItemOfAGalleryPageIsDraggedAsAFormat)
{
    CGraphicObject item(CRect(0, 0, 74, 30));
    // The type is split at the space: "RGB?" comes back as string 0 and "OUTLINEFLAT" as string 1.
    item.SetWizardType("RGB? OUTLINEFLAT");
    std::unique_ptr<IDataSource> source = item.CreateDataSource(nullptr, 0);
    auto* mime = dynamic_cast<CMimeDataSource*>(source.get());
    ASSERT_NE(mime, nullptr);
    // Get leaves the data with the source, which is still alive here, where Drag has to use Take.
    const auto data = CreateTransferData(mime->Get());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetKind(), 4);
    EXPECT_EQ(data->GetString(0), "RGB?");
    EXPECT_EQ(data->GetString(1), "OUTLINEFLAT");
    // Without the galleries' makers nothing is dragged.
    gallery_items::Uninstall();
    EXPECT_EQ(item.CreateDataSource(nullptr, 0), nullptr);
}

TEST_F(GalleryDropTest, CtrlOnABackgroundSwatchSetsTheLastColourWithoutADialog)
{
    // Any colour but black will do, so that the change to the last colour shows.
    page.SetBackgroundColor(RGB(10, 20, 30));
    // Holds the key down until the end of the scope, so it must be alive while OnDrop runs.
    CHeldKeys ctrl({Qt::Key_Control});
    EXPECT_TRUE(
        view->OnDrop(Drag(kContentBackgrounds, CRect(), "RGB?", "").get(), kDropEffectCopy, CPoint(50, 50)));
    EXPECT_EQ(shell.asked, 0);
    EXPECT_EQ(page.GetBackgroundColor(), kBlack);
    EXPECT_EQ(History().GetCount(), 1);
    EXPECT_EQ(History().GetUndoName(), "Set Background");
    EXPECT_TRUE(page.GetObjectList().empty());
}

TEST_F(GalleryDropTest, CancellingTheColourAddsNothing)
{
    gallery_items::SetLastSwatchColor(kBlue);
    shell.colorChosen = false;
    // The drop still returns true: a cancelled colour counts as handled, so the result alone can't
    // tell whether anything was added.
    EXPECT_TRUE(view->OnDrop(Drag(kContentButtons, CRect(), "RGB?", "ROUNDED").get(), kDropEffectCopy,
                             CPoint(50, 50)));
    EXPECT_EQ(shell.asked, 1);
    EXPECT_EQ(shell.offeredColor, kBlue);
    EXPECT_TRUE(page.GetObjectList().empty());
    EXPECT_EQ(History().GetCount(), 0);
    // The question offered the last colour, and cancelling must not replace it.
    EXPECT_EQ(gallery_items::GetLastSwatchColor(), kBlue);
}

TEST_F(GalleryDropTest, AButtonSwatchAddsOnePictureAtTheDropPoint)
{
    shell.colorChosen = true;
    shell.color = kBlue;
    EXPECT_TRUE(view->OnDrop(Drag(kContentButtons, CRect(), "RGB?", "FILLET").get(), kDropEffectCopy,
                             CPoint(60, 40)));
    ASSERT_EQ(page.GetObjectList().size(), 1u);
    const CPoint at = Doc(CPoint(60, 40));
    // The drop point becomes the top left corner, in document coordinates, and the size is that of
    // a button swatch.
    EXPECT_EQ(page.GetObjectList().front()->GetBounds(false), CRect(at.x, at.y, at.x + 100, at.y + 25));
    EXPECT_EQ(History().GetCount(), 1);
    EXPECT_EQ(History().GetUndoName(), "Add From Gallery");
    EXPECT_EQ(gallery_items::GetLastSwatchColor(), kBlue);
}

// The text under the drop is not selected, so the selection is left out of it and the selected
// text keeps its face.
TEST_F(GalleryDropTest, AFontChangesTheTextUnderTheDropOnly)
{
    CTextObject* under = AddText(CRect(0, 0, 300, 100), "Under");
    CTextObject* other = AddText(CRect(0, 200, 300, 300), "Other");
    // Read beforehand, because the default face depends on the machine.
    const QString otherFace = Face(other);
    view->Selection().Select(other, false);
    const CPoint client(20, 20);
    // Makes sure the point really hits the text. On empty space the drop would add an object and
    // test something else.
    ASSERT_EQ(page.ObjectAt(Doc(client), false), under);
    EXPECT_TRUE(view->OnDrop(Drag(kContentText, CRect(0, 0, 200, 32), "FNT_", "03000DejaVu Sans").get(),
                             kDropEffectCopy, client));
    EXPECT_EQ(Face(under), "DejaVu Sans");
    EXPECT_EQ(Face(other), otherFace);
    EXPECT_EQ(page.GetObjectList().size(), 2u);
    EXPECT_EQ(History().GetCount(), 1);
}

// Here the text under the drop is part of the selection, so the change spreads to the whole
// selection but not to the third text.
TEST_F(GalleryDropTest, AFontOnASelectedTextChangesEverySelectedText)
{
    CTextObject* under = AddText(CRect(0, 0, 300, 100), "Under");
    CTextObject* other = AddText(CRect(0, 200, 300, 300), "Other");
    CTextObject* left = AddText(CRect(400, 200, 500, 300), "Left alone");
    const QString leftFace = Face(left);
    view->Selection().Select(under, false);
    // The second argument adds to the selection; false, as above, starts a new one.
    view->Selection().Select(other, true);
    EXPECT_TRUE(view->OnDrop(Drag(kContentText, CRect(0, 0, 200, 32), "FNT_", "03000DejaVu Sans").get(),
                             kDropEffectCopy, CPoint(20, 20)));
    EXPECT_EQ(Face(under), "DejaVu Sans");
    EXPECT_EQ(Face(other), "DejaVu Sans");
    EXPECT_EQ(Face(left), leftFace);
    // One step takes back both faces.
    EXPECT_EQ(History().GetCount(), 1);
    // A change of existing text goes by the text object's own step name, not by "Add From
    // Gallery".
    EXPECT_EQ(History().GetUndoName(), LoadString(CTextObject::kTextStyleNameId));
    History().Undo();
    EXPECT_NE(Face(under), "DejaVu Sans");
    EXPECT_NE(Face(other), "DejaVu Sans");
}

// With no text under the point, the drag's rectangle comes into use: it gives the new object its
// width of 200. The height is not checked.
TEST_F(GalleryDropTest, AFontOnEmptySpaceAddsATextObjectOfTheItemsSize)
{
    EXPECT_TRUE(view->OnDrop(Drag(kContentText, CRect(0, 0, 200, 32), "FNT_", "03000DejaVu Sans").get(),
                             kDropEffectCopy, CPoint(30, 30)));
    ASSERT_EQ(page.GetObjectList().size(), 1u);
    auto* text = dynamic_cast<CTextObject*>(page.GetObjectList().front().get());
    ASSERT_NE(text, nullptr);
    const CPoint at = Doc(CPoint(30, 30));
    EXPECT_EQ(text->GetBounds(false).TopLeft(), at);
    EXPECT_EQ(text->GetBounds(false).Width(), 200);
    EXPECT_EQ(History().GetCount(), 1);
}

TEST_F(GalleryDropTest, AnAlphabetGoesToTheTextMaker)
{
    // The folder must reach the maker unchanged. The one object on the page is the maker's.
    EXPECT_TRUE(view->OnDrop(Drag(kContentText, CRect(), "GRA_", "ART/TextArt/Fire").get(), kDropEffectCopy,
                             CPoint(30, 30)));
    EXPECT_EQ(alphabet.folders, QStringList{"ART/TextArt/Fire"});
    EXPECT_EQ(page.GetObjectList().size(), 1u);
    // Without a maker nothing happens.
    gallery_items::InstallAlphabetText(nullptr);
    // The drop is still reported as handled, but the count stays at the one object from before.
    EXPECT_TRUE(
        view->OnDrop(Drag(kContentText, CRect(), "GRA_", "x").get(), kDropEffectCopy, CPoint(30, 30)));
    EXPECT_EQ(page.GetObjectList().size(), 1u);
}

} // namespace
