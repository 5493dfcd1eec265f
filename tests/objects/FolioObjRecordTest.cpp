// The object record of page objects: the current layout, the older ones by version, the
// old category table, presence flags when loading into an existing object, and clones.
#include "FolioTestFakes.h"

#include "documents/FolioDoc.h"
#include "imaging/DIBObject.h"
#include "objects/FolioObj.h"
#include "objects/HTMLColor.h"
#include "objects/HyperLink.h"
#include "objects/SoundObject.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace folio_test;

namespace {

// A 2 x 1 picture of 24 bits per pixel as a BMP file image.
QByteArray SmallBmp()
{
    CBytes dib;
    // The pixel row takes 2 x 3 = 6 bytes and is padded to a multiple of 4, hence 8 bytes of data
    // and an image size of 8.
    dib.U32(40).I32(2).I32(1).U16(1).U16(24).U32(0).U32(8).I32(0).I32(0).U32(0).U32(0);
    dib.Raw(QByteArray("\x01\x02\x03\x04\x05\x06\x00\x00", 8));
    CBytes file;
    // File size is 14 + 40 + 8 = 62, and the pixels start at 14 + 40 = 54 because a 24-bit picture
    // has no colour table in between.
    file.U16(0x4D42).U32(14 + static_cast<DWORD>(dib.Get().size())).U16(0).U16(0).U32(14 + 40);
    file.Raw(dib.Get());
    return file.Get();
}

// The fields of one object record, as the test writes them.
struct Fields {
    QString name = QStringLiteral("PGVOBJ7CF1A2B3");
    CRect position{110, 70, 10, 20}; // stored turned over; read back normalised
    DWORD lockPosition = 1;
    DWORD lockSize = 1;
    DWORD category = 9; // below 36
    // The pair that category 9 converts to, so the defaults describe the same object in the old
    // and the new layout.
    DWORD style = 0x0304, behaviors = 0;
    bool link = true;
    DWORD linkEnabled = 0;
    bool anchor = true;
    QString remoteName = QStringLiteral("ART\\BUTTON.GIF");
    CRect remoteRect{0, 0, 32, 16};
    bool sound = true;
    DWORD soundTrigger = 1;
    QString wizardType = QStringLiteral("PAGE Home");
    QString groupName = QStringLiteral("Group 1");
    QString wizardPrompt = QStringLiteral("Your title here");
    QString altText = QStringLiteral("A button");
    DWORD transparencyMode = 0;
    // The bytes of the colours differ from each other, so swapped fields or a wrong offset show up
    // in the comparisons.
    DWORD transparentColor = 0x00C0FFEE;
    bool lineColor = true;
    DWORD line = 0x000000FF;
    bool fillColor = true;
    DWORD fill = 0x00FF0000;
    CPoint lineWidth{3, 4};
    QString before = QStringLiteral("<P>"), inside = QStringLiteral("x=1"), after = QStringLiteral("</P>"),
            division = QStringLiteral("class=c");
    bool dib = true;
};

void Link(CBytes& b, const char* which)
{
    b.Str(QStringLiteral("Title %1").arg(QLatin1String(which)))
        .Str(QStringLiteral("Description"))
        .Str(QStringLiteral("http://%1.example/").arg(QLatin1String(which)))
        .Str(QString())
        .Str(QString());
}

// The record of those fields as a page of that version holds it.
QByteArray BuildRecord(int version, const Fields& f)
{
    // The order of these writes is the format itself. Fields carry no tags, so a reader that takes
    // the wrong branch for one version misreads everything after it. Called with 36, this also
    // gives the bytes expected from storing.
    CBytes b;
    b.Str(f.name).Rect(f.position);
    if (version >= 26)
        b.U32(f.lockPosition).U32(f.lockSize);
    // Only records below 22 have this block, between the locks and the category. Its values are
    // meant to be read past: AfterLoading expects no colours and a line width of 1, 1 whatever
    // stands here.
    if (version < 22)
        b.U16(0x1234).U32(0).I32(1).I32(1).U32(0).U16(0x5678).U32(1).U32(0xFFFFFF).I32(
            0); // old pen and brush
    // From 36 on three numbers replace the single category, so this part grows from 4 to 12 bytes.
    if (version >= 36)
        b.U32(1).U32(f.style).U32(f.behaviors);
    else
        b.U32(f.category);
    // Presence flags take four bytes each, and the data follows only when the flag is set. The
    // flag for an enabled link comes after the link and is written even when there is none.
    b.U32(f.link);
    if (f.link)
        Link(b, "link");
    b.U32(f.linkEnabled);
    b.U32(f.anchor);
    if (f.anchor)
        Link(b, "anchor");
    b.Str(f.remoteName).Rect(f.remoteRect);
    b.U32(f.sound);
    // The second last number is the length of the data, 4 for "RIFF".
    // DamagedRecordsThrowArchiveErrors looks for this very sequence to overwrite the length, so
    // the two must change together.
    if (f.sound)
        b.U32(f.soundTrigger).Str(QStringLiteral("DING.WAV")).U32(1).U32(4).Raw("RIFF");
    b.Str(f.wizardType).Str(f.groupName).Str(f.wizardPrompt);
    if (version >= 18)
        b.Str(f.altText);
    b.U32(f.transparencyMode).U32(f.transparentColor);
    // The flag comes with version 21, one before the colours. AnImageMapNeedsItsClass turns it on
    // by patching the finished record.
    if (version >= 21)
        b.U32(0); // no image map
    if (version >= 22) {
        // Each colour has a flag of its own and can be missing alone, while the line width below
        // is written in any case.
        b.U32(f.lineColor);
        if (f.lineColor)
            b.U32(f.line);
        b.U32(f.fillColor);
        if (f.fillColor)
            b.U32(f.fill);
        b.I32(f.lineWidth.x).I32(f.lineWidth.y);
    }
    if (version >= 23)
        b.Str(f.before).Str(f.inside).Str(f.after).Str(f.division);
    if (version >= 28) {
        b.U32(f.dib);
        // The picture is stored as a complete BMP file with its length in front: 4 + 62 bytes
        // here.
        if (f.dib) {
            const QByteArray bmp = SmallBmp();
            b.U32(static_cast<DWORD>(bmp.size())).Raw(bmp);
        }
    }
    return b.Get();
}

// What a fresh object holds after reading a record of that version: what the version has,
// defaults for the rest, and the position normalised.
Fields AfterLoading(int version, Fields f)
{
    // From (110, 70, 10, 20) to (10, 20, 110, 70), the form in which a loaded object holds it and
    // stores it again.
    f.position.NormalizeRect();
    if (version < 26)
        f.lockPosition = f.lockSize = 0;
    // Below 36 the record holds only the category, so style and behaviours have to come from the
    // conversion. The constant is right for the default category 9 only; tests of other categories
    // compare with their own table.
    if (version < 36) {
        f.style = 0x0304; // category 9: the Sounds tab
        f.behaviors = 0;
    }
    if (version < 18)
        f.altText.clear();
    // The old pen and brush are not carried over: both colours count as absent and the width falls
    // back to one.
    if (version < 22) {
        f.lineColor = f.fillColor = false;
        f.lineWidth = CPoint(1, 1);
    }
    if (version < 23)
        f.before = f.inside = f.after = f.division = QString();
    if (version < 28)
        f.dib = false;
    return f;
}

std::unique_ptr<CFolioObj> LoadRecord(const QByteArray& bytes, CFolioDoc* doc)
{
    auto obj = std::make_unique<CFolioObj>();
    // The file version travels with the document: the object asks the archive's document which
    // layout to read. Without a document it reads the current one.
    CArchive ar(CArchive::load, bytes, doc);
    obj->Serialize(ar);
    // Bytes left over mean that a field was skipped even if all values look right. EXPECT rather
    // than ASSERT, because ASSERT can only be used in functions that return void.
    EXPECT_TRUE(ar.AtEnd()) << ar.Remaining() << " bytes left";
    return obj;
}

// The object is not const because storing writes to it: Serialize normalises the position in
// place.
QByteArray Store(CFolioObj& obj, CFolioDoc* doc = nullptr)
{
    CArchive ar(CArchive::store, {}, doc);
    obj.Serialize(ar);
    return ar.TakeBuffer();
}

} // namespace

TEST(FolioObjRecord, EveryLayoutReadsAndWritesBackAsTheCurrentOne)
{
    // Each version stands for a layout: 17 lacks the alternative text, 21 still has the old pen
    // and brush, 25 has neither locks nor picture, 35 is the last with a category, and 36 is the
    // current one.
    for (int version : {17, 21, 25, 35, 36}) {
        SCOPED_TRACE("version " + std::to_string(version));
        Fields written;
        // No picture is written below 28, so the fields say so too.
        if (version < 28)
            written.dib = false;
        CFolioDoc doc;
        doc.SetFileVersion(version);
        std::unique_ptr<CFolioObj> obj = LoadRecord(BuildRecord(version, written), &doc);
        const Fields f = AfterLoading(version, written);

        EXPECT_EQ(obj->GetDocument(), &doc);
        EXPECT_EQ(obj->GetName(), f.name);
        EXPECT_EQ(obj->GetPosition(), f.position);
        EXPECT_EQ(obj->IsPositionLocked(), f.lockPosition != 0);
        EXPECT_EQ(obj->IsSizeLocked(), f.lockSize != 0);
        EXPECT_EQ(obj->GetContentProps(), CContentProps(f.style, f.behaviors));
        // ASSERT, since the next line dereferences the pointer and a failure would otherwise end
        // the whole test run.
        ASSERT_NE(obj->GetLink(), nullptr);
        EXPECT_EQ(obj->GetLink()->GetURL(), QStringLiteral("http://link.example/"));
        EXPECT_EQ(obj->GetLinkFlag(), 0);
        ASSERT_NE(obj->GetAnchorLink(), nullptr);
        EXPECT_EQ(obj->GetAnchorLink()->GetTitle(), QStringLiteral("Title anchor"));
        EXPECT_EQ(obj->GetRemoteFileName(), f.remoteName);
        EXPECT_EQ(obj->GetRemoteFileRect(), f.remoteRect);
        ASSERT_NE(obj->GetSound(), nullptr);
        EXPECT_EQ(obj->GetSoundTrigger(), 1);
        EXPECT_EQ(obj->GetSoundMode(), 1);
        EXPECT_EQ(obj->GetSound()->GetDataSize(), 4u);
        EXPECT_EQ(obj->GetWizardType(), f.wizardType);
        EXPECT_EQ(obj->GetGroupName(), f.groupName);
        EXPECT_EQ(obj->GetWizardPrompt(), f.wizardPrompt);
        EXPECT_EQ(obj->GetAltText(), f.altText);
        EXPECT_EQ(obj->GetTransparencyMode(), 0);
        EXPECT_EQ(obj->GetTransparentColor(), 0x00C0FFEEu);
        EXPECT_FALSE(obj->HasLinkMap());
        EXPECT_EQ(obj->HasLineColor(), f.lineColor);
        EXPECT_EQ(obj->HasFillColor(), f.fillColor);
        // One flag decides for both colours, which works because AfterLoading clears the two
        // together.
        if (f.fillColor) {
            EXPECT_EQ(obj->GetLineColor(), f.line);
            EXPECT_EQ(obj->GetFillColor(), f.fill);
        }
        EXPECT_EQ(obj->GetLineWidth(), f.lineWidth);
        EXPECT_EQ(obj->GetHTMLBefore(), f.before);
        EXPECT_EQ(obj->GetHTMLInside(), f.inside);
        EXPECT_EQ(obj->GetHTMLAfter(), f.after);
        EXPECT_EQ(obj->GetHTMLDivText(), f.division);
        EXPECT_EQ(obj->HasDIB(), f.dib);

        // Written back, every layout becomes the current one, byte for byte.
        EXPECT_EQ(Store(*obj, &doc).toHex(' ').toStdString(), BuildRecord(36, f).toHex(' ').toStdString());
    }
}

TEST(FolioObjRecord, EveryVersionOnBothSidesOfEachThreshold)
{
    // Takes in both neighbours of 18, 21, 22, 23, 26, 28 and 36, where the layout changes.
    // Comparing stored bytes covers all fields at once; the test above tells which one is wrong.
    for (int version = 0; version <= 36; ++version) {
        Fields written;
        written.dib = version >= 28;
        CFolioDoc doc;
        doc.SetFileVersion(version);
        std::unique_ptr<CFolioObj> obj = LoadRecord(BuildRecord(version, written), &doc);
        EXPECT_EQ(Store(*obj, &doc), BuildRecord(36, AfterLoading(version, written)))
            << "version " << version;
    }
}

TEST(FolioObjRecord, OldCategoriesBecomeContentProperties)
{
    struct Row {
        DWORD category;
        DWORD style;
        DWORD behaviors;
    };
    // Numbers outside the old table fall back to the pair of category 0: 0xFFFFFFFF gives 0x0D00
    // with behaviour 2, as do 4, 6, 14 and 16.
    const Row rows[] = {
        {0, 0x0D00, 2},  {1, 0x0D02, 2},  {2, 0x0D03, 3},          {3, 0x0D01, 3},  {4, 0x0D00, 2},
        {5, 0x0A09, 2},  {6, 0x0D00, 2},  {7, 0x050A, 0},          {8, 0x050C, 0},  {9, 0x0304, 0},
        {10, 0x0906, 0}, {11, 0x0305, 0}, {12, 0x0108, 2},         {13, 0x0507, 2}, {14, 0x0D00, 2},
        {15, 0x0D00, 3}, {16, 0x0D00, 2}, {0xFFFFFFFF, 0x0D00, 2},
    };
    for (const Row& row : rows) {
        Fields f;
        f.category = row.category;
        f.dib = false;
        CFolioDoc doc;
        // The last version that stores a category; from 36 on the number would not be in the
        // record at all.
        doc.SetFileVersion(35);
        EXPECT_EQ(LoadRecord(BuildRecord(35, f), &doc)->GetContentProps(),
                  CContentProps(row.style, row.behaviors))
            << "category " << row.category;
    }
}

TEST(FolioObjRecord, PresenceFlagsWhenLoadingIntoAnExistingObject)
{
    // An absent link, anchor or sound removes the object's; an absent colour or picture
    // keeps it.
    Fields none;
    none.link = none.anchor = none.sound = none.lineColor = none.fillColor = none.dib = false;
    CFolioObj target(CRect(0, 0, 10, 10));
    target.SetLink(std::make_unique<CHyperLink>());
    target.SetAnchor(std::make_unique<CHyperLink>());
    target.SetSound(std::make_unique<CSoundObject>());
    target.SetFillColor(RGB(1, 2, 3));
    target.SetLineColor(RGB(4, 5, 6));
    {
        // No document is given, so the archive is read in the current layout, which is what
        // BuildRecord(36) writes.
        CArchive ar(CArchive::load, BuildRecord(36, Fields{}));
        auto withPicture = std::make_unique<CFolioObj>();
        withPicture->Serialize(ar);
        // The object that was loaded dies at the end of this block, while the target has to keep
        // the picture beyond it.
        target.SetDIB(withPicture->GetDIB());
    }
    ASSERT_TRUE(target.HasDIB());

    CArchive ar(CArchive::load, BuildRecord(36, none));
    target.Serialize(ar);
    EXPECT_EQ(target.GetLink(), nullptr);
    EXPECT_EQ(target.GetAnchorLink(), nullptr);
    EXPECT_EQ(target.GetSound(), nullptr);
    EXPECT_EQ(target.GetFillColor(), RGB(1, 2, 3));
    EXPECT_EQ(target.GetLineColor(), RGB(4, 5, 6));
    EXPECT_TRUE(target.HasDIB());

    // A present colour is read into the colour the object has.
    CHTMLColor* fill = target.GetBackgroundColor();
    CArchive again(CArchive::load, BuildRecord(36, Fields{}));
    target.Serialize(again);
    // The pointer is compared, not the value: loading fills the existing colour object instead of
    // replacing it, so a pointer taken earlier stays usable.
    EXPECT_EQ(target.GetBackgroundColor(), fill);
    EXPECT_EQ(target.GetFillColor(), Fields{}.fill);
}

TEST(FolioObjRecord, WithoutADocumentTheCurrentLayoutAndTheDocumentStays)
{
    CFolioDoc page;
    // A trap for the reader. The object's own page is at 25, but the archive has no document, so
    // that version must not be used for a record laid out as 36.
    page.SetFileVersion(25);
    CFolioObj obj;
    obj.SetDocument(&page);
    Fields f;
    CArchive ar(CArchive::load, BuildRecord(36, f));
    obj.Serialize(ar);
    EXPECT_TRUE(ar.AtEnd());
    EXPECT_EQ(obj.GetDocument(), &page);
    // The lock is absent from version 25, so seeing it set proves that the current layout was
    // read.
    EXPECT_TRUE(obj.IsPositionLocked());

    // With a document the object joins it.
    CFolioDoc other;
    other.SetFileVersion(25);
    // The same object is read a second time, now with a document in the archive. That document
    // decides both the layout and the page the object belongs to afterwards.
    CArchive older(CArchive::load, BuildRecord(25, f), &other);
    obj.Serialize(older);
    EXPECT_TRUE(older.AtEnd());
    EXPECT_EQ(obj.GetDocument(), &other);
}

TEST(FolioObjRecord, DamagedRecordsThrowArchiveErrors)
{
    // Every cut-off record fails cleanly.
    const QByteArray whole = BuildRecord(36, Fields{});
    // Starts with an empty record and ends one byte short of the whole, so the cut falls inside
    // every field and between all of them.
    for (qsizetype size = 0; size < whole.size(); ++size) {
        CFolioObj obj;
        CArchive ar(CArchive::load, whole.left(size));
        EXPECT_THROW(obj.Serialize(ar), CException) << "cut at " << size;
    }

    // A sound length beyond the record is refused before anything is read into memory.
    Fields f;
    QByteArray record = BuildRecord(36, f);
    // Twelve bytes: a number, the length and the data. The neighbours make the match unlikely to
    // hit another 1 or 4 in the record.
    const QByteArray soundLength = CBytes().U32(1).U32(4).Raw("RIFF").Get();
    const qsizetype at = record.indexOf(soundLength);
    ASSERT_GT(at, 0);
    // Four bytes in are the length. Four bytes are replaced by four, so the rest of the record
    // keeps its place and only the length is wrong.
    record.replace(at + 4, 4, CBytes().U32(0x7FFFFFFF).Get());
    CFolioObj obj;
    CArchive ar(CArchive::load, record);
    EXPECT_THROW(obj.Serialize(ar), CArchiveException);
}

TEST(FolioObjRecord, AnImageMapNeedsItsClass)
{
    // In a program where the class is registered, the reader would not stop at the missing class,
    // and the expected cause would not come up.
    if (CRuntimeClass::FromName("CLinkMap"))
        GTEST_SKIP() << "image maps are readable";
    Fields f;
    f.dib = false;
    QByteArray record = BuildRecord(36, f);
    // The image map flag follows the transparent colour.
    const QByteArray marker = CBytes().U32(f.transparencyMode).U32(f.transparentColor).U32(0).Get();
    const qsizetype at = record.indexOf(marker);
    ASSERT_GT(at, 0);
    // Mode and colour take four bytes each, so the flag lies eight bytes into the match. No map
    // data follows, because reading has to fail before any is needed.
    record.replace(at + 8, 4, CBytes().U32(1).Get());
    CFolioObj obj;
    CArchive ar(CArchive::load, record);
    // Written out instead of EXPECT_THROW, because the cause inside the exception is checked as
    // well as its type.
    try {
        obj.Serialize(ar);
        FAIL() << "read an image map without its class";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badClass);
    }
}

TEST(FolioObjRecord, StoringNormalisesThePosition)
{
    CFolioObj obj(CRect(30, 40, 10, 20));
    // The returned bytes are not needed; the side effect on the object is what is tested.
    Store(obj);
    EXPECT_EQ(obj.GetPosition(), CRect(10, 20, 30, 40));
}

TEST(FolioObjClone, NewIdentityKeepsThePrefixAndLeavesTheSource)
{
    CFolioDoc doc;
    auto owned = std::make_unique<CFolioObj>(CRect(5, 5, 50, 50));
    // Taken before the pointer is moved into the page, which owns the object from then on.
    CFolioObj& source = *owned;
    doc.AddObject(std::move(owned));
    source.SetFillColor(RGB(9, 8, 7));
    source.SetHTMLBefore(QStringLiteral("<HR>"));
    auto anchor = std::make_unique<CHyperLink>();
    anchor->SetURL(QStringLiteral("Home/Top"));
    source.SetAnchor(std::move(anchor));
    const QString sourceName = source.GetName();
    ASSERT_TRUE(sourceName.startsWith(QLatin1String("PGVOBJ")));
    // The stored bytes serve as a fingerprint: comparing them after each clone shows whether
    // cloning changed anything in the source that a record holds.
    const QByteArray before = Store(source, &doc);

    std::unique_ptr<CFolioObj> copy = source.Clone(false);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->GetName().startsWith(QLatin1String("PGVOBJ")));
    EXPECT_NE(copy->GetName(), sourceName);
    EXPECT_EQ(copy->GetDocument(), &doc);
    EXPECT_EQ(copy->GetPosition(), CRect(5, 5, 50, 50));
    EXPECT_EQ(copy->GetFillColor(), RGB(9, 8, 7));
    EXPECT_EQ(copy->GetHTMLBefore(), QStringLiteral("<HR>"));
    // The copy is a new object: the anchor's name stays with the source.
    EXPECT_FALSE(copy->HasAnchor());
    // Only the part after the slash is the anchor name, so "Home/Top" gives "Top".
    EXPECT_EQ(source.GetAnchorName(), QStringLiteral("Top"));
    EXPECT_EQ(source.GetName(), sourceName);
    EXPECT_EQ(Store(source, &doc), before);
    // The page holds the source only.
    EXPECT_EQ(doc.GetObjectList().size(), 1u);

    // With true the copy keeps name and anchor as well, so its record equals the source's byte for
    // byte.
    std::unique_ptr<CFolioObj> twin = source.Clone(true);
    EXPECT_EQ(twin->GetName(), sourceName);
    EXPECT_EQ(twin->GetAnchorName(), QStringLiteral("Top"));
    EXPECT_EQ(Store(*twin, &doc), before);
    EXPECT_EQ(Store(source, &doc), before);

    // A copy of a copy keeps the prefix of whatever class named the first.
    Fields f;
    // A prefix different from the one a plain CFolioObj gets, so the new name must be built from
    // the old name and not from the class.
    f.name = QStringLiteral("GFXOBJ1234");
    f.dib = false;
    // No file version is set: a new document reads the current layout.
    CFolioDoc current;
    std::unique_ptr<CFolioObj> picture = LoadRecord(BuildRecord(36, f), &current);
    std::unique_ptr<CFolioObj> renamed = picture->Clone(false);
    EXPECT_TRUE(renamed->GetName().startsWith(QLatin1String("GFXOBJ")));
    EXPECT_NE(renamed->GetName(), f.name);

    // Without a page the copy belongs to none.
    CFolioObj loose(CRect(0, 0, 1, 1));
    EXPECT_EQ(loose.Clone(false)->GetDocument(), nullptr);
}

TEST(FolioObjRecord, CopiesReadTheCurrentLayoutWhateverThePageVersion)
{
    // A page still at an old version (as while it is being read) must not make a copy of
    // one of its objects read the current record in the old layout.
    CFolioDoc page;
    // At 21 the reader would expect a category and the old pen and brush, and would look for no
    // HTML texts, so a copy read that way would lose the values checked below.
    page.SetFileVersion(21);
    CFolioObj obj(CRect(1, 2, 30, 40));
    obj.SetDocument(&page);
    obj.SetHTMLBefore(QStringLiteral("<b>"));
    obj.SetAltText(QStringLiteral("alt"));
    CContentProps props;
    props.Set(0x0305, 1);
    obj.SetContentProps(props);
    const std::unique_ptr<CFolioObj> copy = obj.Clone(false);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetHTMLBefore(), QStringLiteral("<b>"));
    EXPECT_EQ(copy->GetAltText(), QStringLiteral("alt"));
    // 5 is the low byte of the style 0x0305 set above.
    EXPECT_TRUE(copy->GetContentProps().IsKind(5));
    EXPECT_EQ(copy->GetPosition(), CRect(1, 2, 30, 40));
}
