// The text object: its record (golden bytes, older versions, the stored block kept),
// realising without a view, height fitting, indentation records, files, and site pages
// that reopen with their texts.
#include "support/TestSupport.h"

#include "common/ContentProps.h"
#include "documents/FolioDoc.h"
#include "documents/WebSiteDoc.h"
#include "objects/HyperLink.h"
#include "objects/LinkServices.h"
#include "platform/Archive.h"
#include "platform/StringTable.h"
#include "text/RichTextDoc.h"
#include "text/RichTextEngine.h"
#include "text/TextLinkMgr.h"
#include "text/TextObject.h"
#include "text/TextServices.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class CRecordingShell : public text_services::ITextShell {
  public:
    void ShowError(const QString& text) override { errors << text; }
    void ShowLinkDescription(const QString& a, const QString& b, const QString& c) override
    {
        descriptions << (a + u'|' + b + u'|' + c);
    }
    QStringList errors, descriptions;
};

// The page-object part of a record as a page of that version holds it.
QByteArray BaseRecord(int version, const QString& name, const CRect& position)
{
    // The archive stores the fields back to back without names, so a wrong width, order or version
    // gate here shifts what the loader reads from then on. Several gates add fields in later
    // versions; the 32 zero bytes go the other way and stand only in versions before 22.
    CArchive ar(CArchive::store);
    ar << name << position;
    if (version >= 26)
        ar << LONG(0) << LONG(0);
    if (version < 22)
        ar.Write(QByteArray(32, '\0'));
    if (version >= 36)
        ar << DWORD(CContentProps::kRecordVersion) << DWORD(10) << DWORD(0); // content properties: kind 10
    else
        ar << DWORD(0);
    ar << LONG(0) << LONG(1) << LONG(0);       // no link, enabled, no anchor
    ar << QString() << CRect();                // remote file
    ar << LONG(0);                             // no sound
    ar << QString() << QString() << QString(); // wizard type, group, prompt
    if (version >= 18)
        ar << QString();              // ALT text
    ar << LONG(1) << DWORD(0xFFFFFF); // transparency
    if (version >= 21)
        ar << LONG(0); // no image map
    if (version >= 22)
        ar << LONG(0) << LONG(0) << CPoint(1, 1); // no colours, line width
    if (version >= 23)
        ar << QString() << QString() << QString() << QString();
    if (version >= 28)
        ar << LONG(0); // no attached picture
    return ar.TakeBuffer();
}

// Reads back as "Hello world": the blank after \b only ends the control word, and the closing \par
// adds no character to GetText(). The bold word therefore covers [6, 11), the range a later format
// check uses.
const QByteArray kRtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\f0\\fs20 Hello \\b world\\par}";

// The text part: render mode, the RTF, one indentation record, one link, the selection.
QByteArray TextPart(int version, int renderMode)
{
    CArchive ar(CArchive::store);
    ar << LONG(renderMode) << DWORD(kRtf.size());
    ar.Write(kRtf);
    // One list entry in the archive's object form: the count 1, then 0xFFFF for a class named for
    // the first time, a schema number of 0, and the length of the class name that follows. The 22
    // and the name must be changed together.
    ar << WORD(1) << WORD(0xFFFF) << WORD(0) << WORD(22);
    ar.Write(QByteArray("CSaveIndentationObject"));
    // In order: first character, start indent, offset and alignment. The alignment takes two bytes
    // where the others take four; 3 comes back as PFA_CENTER once the text is realised.
    ar << LONG(0) << LONG(720) << LONG(-360) << std::int16_t(3);
    if (version >= 20) {
        ar << DWORD(1);
        ar << LONG(1);
        ar << QStringLiteral("Home") << QStringLiteral("Go home") << QStringLiteral("http://example.com/")
           << QString() << QString();
        ar << LONG(1) << LONG(0) << LONG(6) << LONG(11);
    }
    if (version >= 25)
        ar << LONG(2) << LONG(4);
    return ar.TakeBuffer();
}

const CRect kPosition(40, 30, 240, 70);

std::unique_ptr<CTextObject> Load(const QByteArray& bytes, int version, CFolioDoc* doc = nullptr)
{
    // The version has to be set before Serialize(), which picks the fields to read by it. AtEnd()
    // then shows that no bytes are left over, so a skipped field fails here even if the values the
    // caller checks look right.
    CArchive ar(CArchive::load, bytes, doc);
    ar.SetVersion(version);
    auto object = std::make_unique<CTextObject>();
    object->Serialize(ar);
    EXPECT_TRUE(ar.AtEnd());
    return object;
}

QByteArray Store(CTextObject& object)
{
    CArchive ar(CArchive::store);
    object.Serialize(ar);
    return ar.TakeBuffer();
}

TEST(TextObjectRecord, GoldenStoredObjectRewritesItsBlockUnchanged)
{
    // The object is not realised here, so storing it must give back the RTF bytes it loaded, not
    // RTF written by an engine. Comparing the whole record also covers the name, position,
    // indentation entry, link and selection.
    const QByteArray golden = BaseRecord(36, QStringLiteral("TXTOBJ1"), kPosition) + TextPart(36, 0);
    auto object = Load(golden, 36);
    EXPECT_TRUE(object->HasStoredText());
    EXPECT_EQ(object->GetStoredRtf(), kRtf);
    EXPECT_EQ(object->GetIndentations().size(), 1u);
    EXPECT_EQ(object->HasHyperlinks(false), 1);
    EXPECT_EQ(object->GetStoredSelection(), (CHARRANGE{2, 4}));
    EXPECT_EQ(Store(*object), golden);
}

TEST(TextObjectRecord, OlderVersionsAndRenderModes)
{
    // Version 19 is below both gates of the text part, 24 lies between them and 36 above, so a
    // part the record lacks has to come back as its default: no links, or the selection {0, 0}. A
    // stored mode of 2 is kept, while 1 turns into 0.
    struct Case {
        int version;
        int storedMode, readMode;
        int links;
        CHARRANGE selection;
    } cases[] = {
        {19, 0, 0, 0, {0, 0}}, // no link records before 20
        {24, 2, 2, 1, {0, 0}}, // no selection before 25
        {36, 1, 0, 1, {2, 4}}, // render mode 1 reads as 0
    };
    for (const Case& c : cases) {
        const QByteArray bytes =
            BaseRecord(c.version, QStringLiteral("TXTOBJ2"), kPosition) + TextPart(c.version, c.storedMode);
        auto object = Load(bytes, c.version);
        EXPECT_EQ(object->GetRenderMode(), c.readMode) << c.version;
        EXPECT_EQ(object->HasHyperlinks(false), c.links) << c.version;
        EXPECT_EQ(object->GetStoredSelection(), c.selection) << c.version;
        EXPECT_EQ(object->GetStoredRtf(), kRtf) << c.version;
    }
}

TEST(TextObjectRecord, DamagedRecordsThrowAndHoldNoText)
{
    QByteArray bytes = BaseRecord(36, QStringLiteral("TXTOBJ3"), kPosition) + TextPart(36, 0);
    const qsizetype lengthAt = BaseRecord(36, QStringLiteral("TXTOBJ3"), kPosition).size() + 4;
    // The first case overwrites the RTF length with 0x7FFFFFFF, stored low byte first. The
    // truncated one loses three bytes of the selection, the last field, so the RTF has been read
    // in full by the time the load fails and must still not be kept.
    struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"RTF length past the end",
         bytes.left(lengthAt) + QByteArray("\xff\xff\xff\x7f", 4) + bytes.mid(lengthAt + 4)},
        {"truncated", bytes.left(bytes.size() - 3)},
        {"link count past the end",
         [&] {
             // Empty text and an empty indentation list lead the loader straight to a count of
             // 0x10000000 links with no bytes behind it. That must end in a CArchiveException, not
             // in a failed allocation.
             QByteArray b = BaseRecord(36, QStringLiteral("TXTOBJ3"), kPosition);
             CArchive ar(CArchive::store);
             ar << LONG(0) << DWORD(0) << WORD(0) << DWORD(0x10000000);
             return b + ar.TakeBuffer();
         }()},
    };
    for (const Case& c : cases) {
        CArchive ar(CArchive::load, c.bytes);
        CTextObject object;
        EXPECT_THROW(object.Serialize(ar), CArchiveException) << c.what;
        EXPECT_FALSE(object.HasStoredText()) << c.what;
    }
}

TEST(TextObject, FreshObjectStoresNoTextAndLoadsBackEmpty)
{
    CTextObject fresh(kPosition);
    const QByteArray bytes = Store(fresh);
    auto back = Load(bytes, 36);
    EXPECT_EQ(back->GetRtfLength(), 0);
    EXPECT_TRUE(back->IsTextEmpty());
}

TEST(TextObject, RealisingNeedsNoViewAndKeepsTheFormattingRectangleAtTheOrigin)
{
    auto object = Load(BaseRecord(36, QStringLiteral("TXTOBJ4"), kPosition) + TextPart(36, 0), 36);
    // Realising moves the stored RTF into an engine, then lays the saved indentation and selection
    // over it. The stored block is gone after that, so the Store() further down has to get its RTF
    // from the engine.
    object->Realize(false);
    ASSERT_NE(object->GetEditCtrl(), nullptr);
    EXPECT_FALSE(object->HasStoredText());
    EXPECT_EQ(object->GetEditCtrl()->GetText(), QStringLiteral("Hello world"));
    EXPECT_EQ(object->GetEditCtrl()->GetRect(), CRect(0, 0, kPosition.Width(), kPosition.Height()));
    EXPECT_EQ(object->GetPosition(), kPosition); // the stored height is kept
    EXPECT_EQ(object->GetEditCtrl()->GetSel(), (CHARRANGE{2, 4}));
    // The indentation record was laid over the text and emptied.
    EXPECT_TRUE(object->GetIndentations().empty());
    PARAFORMAT pf;
    object->GetEditCtrl()->GetParaFormat(pf);
    EXPECT_EQ(pf.dxStartIndent, 720);
    EXPECT_EQ(pf.dxOffset, -360);
    EXPECT_EQ(pf.wAlignment, PFA_CENTER);

    // A live object stores the engine's RTF, the rebuilt list and its selection.
    const QByteArray stored = Store(*object);
    // This load reads RTF that the engine wrote, so the checks compare text, formats and the
    // rebuilt list instead of bytes. The single paragraph gives one entry, with the alignment 3
    // and start indent 720 of the first record.
    auto again = Load(stored, 36);
    ASSERT_EQ(again->GetIndentations().size(), 1u);
    EXPECT_EQ(again->GetIndentations()[0]->GetAlignment(), 3);
    EXPECT_EQ(again->GetIndentations()[0]->GetStartIndent(), 720);
    EXPECT_EQ(again->GetRtfLength(), object->GetRtfLength());
    again->Realize(false);
    EXPECT_EQ(again->GetEditCtrl()->GetText(), QStringLiteral("Hello world"));
    CHARFORMAT cf;
    again->GetEditCtrl()->GetCharFormat(6, 11, cf);
    EXPECT_TRUE(cf.dwEffects & CFE_BOLD);
}

TEST(TextObject, IndentationRecordsOnlyWhereValuesChange)
{
    CTextObject object(CRect(0, 0, 300, 40));
    object.CreateEditControl(nullptr, 0, 0, 300, 40, nullptr);
    CRichTextEngine& e = *object.GetEditCtrl();
    QString text;
    for (int i = 0; i < 4; ++i)
        text += QStringLiteral("paragraph %1 with some words that wrap around\r").arg(i);
    e.StreamInText(text);
    e.SetRect(CRect(0, 0, 120, 40));
    // The narrow rectangle is there to wrap the paragraphs into more lines, but they all share the
    // same indents and alignment, so one entry at character 0 must be enough.
    object.BuildIndentations();
    ASSERT_EQ(object.GetIndentations().size(), 1u);
    EXPECT_EQ(object.GetIndentations()[0]->GetCharacter(), 0);

    // Centred from 40 on, left again from the third paragraph on.
    const int third = static_cast<int>(text.indexOf(u'\r', text.indexOf(u'\r') + 1)) + 1;
    CArchive ar(CArchive::store);
    ar << WORD(2);
    // A paragraph is 45 characters long with its return, so the returns stand at 44 and 89 and the
    // third paragraph starts at 90. Position 40 lies inside the first paragraph, not at its start.
    CSaveIndentationObject centred(40, 0, 0, PFA_CENTER), left(third, 0, 0, PFA_LEFT);
    ar.WriteObject(&centred);
    ar.WriteObject(&left);
    // Through a stored record: the list is the one a file holds.
    CTextObject stored(CRect(0, 0, 300, 40));
    QByteArray bytes = Store(stored);
    // Those 14 bytes are a two-byte list count, a four-byte link count and two four-byte selection
    // ends. The list of two entries takes the place of the empty one, and twelve zero bytes
    // restore the fields behind it.
    bytes.chop(2 + 4 + 8); // the empty list, no links, the selection
    bytes += ar.TakeBuffer() + QByteArray(4 + 8, '\0');
    auto withList = Load(bytes, 36);
    ASSERT_EQ(withList->GetIndentations().size(), 2u);
    withList->CreateEditControl(nullptr, 0, 0, 300, 40, nullptr);
    withList->GetEditCtrl()->StreamInText(text);
    withList->ApplyIndentations(true);
    EXPECT_TRUE(withList->GetIndentations().empty());
    auto alignmentAt = [&](int cp) {
        withList->GetEditCtrl()->SetSel(cp, cp);
        PARAFORMAT pf;
        withList->GetEditCtrl()->GetParaFormat(pf);
        return pf.wAlignment;
    };
    EXPECT_EQ(alignmentAt(0), PFA_CENTER); // the paragraph holding 40
    EXPECT_EQ(alignmentAt(third - 2), PFA_CENTER);
    EXPECT_EQ(alignmentAt(third), PFA_LEFT);
    // Position 140 is in the fourth paragraph, which starts at 135 and has no entry of its own, so
    // the last entry must hold to the end of the text.
    EXPECT_EQ(alignmentAt(third + 50), PFA_LEFT);
}

TEST(TextObject, CreatedControlHasTheDefaults)
{
    CTextObject object;
    object.CreateEditControl(nullptr, 10, 20, 0, 0, nullptr);
    EXPECT_EQ(object.GetPosition(), CRect(10, 20, 210, 52));
    const CRichTextEngine& e = *object.GetEditCtrl();
    EXPECT_FALSE(e.GetModify());
    EXPECT_EQ(e.GetEventMask(), 0x50000u);
    CHARFORMAT cf;
    e.GetDefaultCharFormat(cf);
    EXPECT_EQ(cf.yHeight, 200);
    EXPECT_FALSE(cf.dwEffects & CFE_BOLD);
    EXPECT_EQ(object.GetPropertiesTitleId(), 67u);
    EXPECT_EQ(LoadString(67), QStringLiteral("Text Object Properties"));
    EXPECT_TRUE(object.IsTextObject());
    EXPECT_TRUE(object.IsTextEmpty());
    for (int kind : {3, 4, 5, 7})
        EXPECT_TRUE(object.CanAcceptDrop(kind));
    EXPECT_FALSE(object.CanAcceptDrop(1));
}

TEST(TextObject, HeightFitsTheTextAndEmptyTextKeepsIt)
{
    CTextObject object;
    object.CreateEditControl(nullptr, 0, 0, 150, 10, nullptr);
    object.FitHeightToText(nullptr);
    const int emptyHeight = object.GetPosition().Height();
    EXPECT_GT(emptyHeight, 0);
    object.GetEditCtrl()->StreamInText(QStringLiteral("one\rtwo\rthree\rfour"));
    CRect fitted;
    object.FitHeightToText(&fitted);
    EXPECT_EQ(fitted, object.GetPosition());
    const CRect last = object.GetLineRect(3);
    EXPECT_EQ(fitted.Height(), last.bottom + 1);
    EXPECT_GT(fitted.Height(), 3 * emptyHeight);
}

TEST(TextObject, FilesByExtension)
{
    CRecordingShell shell;
    text_services::InstallShell(&shell);
    QTemporaryDir dir;
    // The upper-case .TXT shows that the extension is matched without regard to case. The bytes C3
    // A9 are valid UTF-8, while a lone E9 at the end is not, so the second file must fall back to
    // code page 1252. A CR LF pair becomes a single return, and .doc is refused with string 40.
    struct Case {
        const char* name;
        QByteArray bytes;
        bool ok;
        QString text;
    } cases[] = {
        {"a.TXT", "caf\xc3\xa9\r\nline", true, QStringLiteral("caf\u00e9\rline")}, // UTF-8
        {"b.txt", "caf\xe9", true, QStringLiteral("caf\u00e9")},                   // 1252
        {"c.htm", "<B>x</B>", true, QStringLiteral("<B>x</B>")},                   // tags as text
        {"d.rtf", kRtf, true, QStringLiteral("Hello world")},
        {"e.doc", "x", false, QString()},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QLatin1String(c.name));
        ASSERT_TRUE(WriteFile(path, c.bytes));
        CTextObject object(CRect(0, 0, 10, 10));
        shell.errors.clear();
        EXPECT_EQ(object.LoadTextFile(path, nullptr), c.ok) << c.name;
        if (c.ok)
            EXPECT_EQ(object.GetEditCtrl()->GetText(), c.text) << c.name;
        else
            EXPECT_EQ(shell.errors, QStringList{LoadString(40)}) << c.name;
    }
    CTextObject missing;
    EXPECT_FALSE(missing.LoadTextFile(dir.filePath(QStringLiteral("none.txt")), nullptr));
    EXPECT_EQ(shell.errors.last(), LoadString(41));
    text_services::InstallShell(nullptr);
}

TEST(TextObject, CloneHoldsStoredTextAndANewName)
{
    CTextObject object(kPosition);
    object.CreateEditControl(nullptr, kPosition.left, kPosition.top, kPosition.Width(), kPosition.Height(),
                             nullptr);
    object.GetEditCtrl()->StreamInText(QStringLiteral("copied"));
    auto copy = object.Clone(false);
    auto* text = dynamic_cast<CTextObject*>(copy.get());
    ASSERT_NE(text, nullptr);
    // The copy gets its text as a stored block without a control, so it must be realised before an
    // engine can return the text. Clone(false) gives it a new name with the TXTOBJ prefix;
    // Clone(true) keeps the old one.
    EXPECT_TRUE(text->HasStoredText());
    EXPECT_EQ(text->GetEditCtrl(), nullptr);
    EXPECT_NE(text->GetName(), object.GetName());
    EXPECT_TRUE(text->GetName().startsWith(QStringLiteral("TXTOBJ")));
    text->Realize(false);
    EXPECT_EQ(text->GetEditCtrl()->GetText(), QStringLiteral("copied"));
    EXPECT_EQ(object.Clone(true)->GetName(), object.GetName());
}

// ---------------------------------------------------------------------------------------

class TextSiteTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString Path() const { return m_dir.filePath(QStringLiteral("texts.lsf")); }
    QTemporaryDir m_dir;
};

TEST_F(TextSiteTest, PageReopensWithTextFormatsIndentsAndLinksAndDropsEmptyTexts)
{
    {
        // The inner block destroys the first site before the second one opens the file, so the
        // page checked below has to come from disk.
        CWebSiteDoc site;
        ASSERT_TRUE(site.OnNewDocument());
        site.NewPage(QStringLiteral("Texts"));
        CFolioDoc* page = site.GetPageDocument(0, false);
        ASSERT_NE(page, nullptr);
        auto text = std::make_unique<CTextObject>(CRect(20, 20, 220, 60));
        text->CreateEditControl(nullptr, 20, 20, 200, 40, nullptr);
        // The first blank after \i0 ends the control word and the second is text, which gives
        // "Visit our home". So "our" takes [6, 9), the range linked below, and "second" starts at
        // 15, after the return, with its own indent and right alignment.
        text->GetEditCtrl()->StreamInRtf("{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\f0\\fs24 Visit "
                                         "\\i our\\i0  home\\par\\pard\\li360\\qr second}");
        auto link = std::make_unique<CHyperLink>();
        link->SetURL(QStringLiteral("http://example.com/"));
        text->GetLinkMgr()->AddLinkRange(6, 9, std::move(link), false);
        // The empty text goes in ahead of the other one, so its removal must move the remaining
        // text to index 0, where the reopened page is expected to hold it.
        auto empty = std::make_unique<CTextObject>(CRect(20, 100, 220, 140));
        empty->CreateEditControl(nullptr, 20, 100, 200, 40, nullptr);
        page->AddObject(std::move(empty));
        page->AddObject(std::move(text));
        page->AddObject(std::make_unique<CFolioObj>(CRect(0, 0, 5, 5)));
        page->SetModifiedFlag(true);
        ASSERT_TRUE(site.ClosePageWindow(page));
        ASSERT_TRUE(site.OnSaveDocument(Path()));
    }
    CWebSiteDoc site;
    ASSERT_TRUE(site.OnOpenDocument(Path()));
    CFolioDoc* page = site.GetPageDocument(0, true);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->GetObjectList().size(), 2u); // the empty text went, the order kept
    // Opening must not mark the site or the page as changed, even though three objects were added
    // to the page and only two are left.
    EXPECT_FALSE(site.IsModified());
    EXPECT_FALSE(page->IsPageModified());
    auto* text = dynamic_cast<CTextObject*>(page->GetObjectList()[0].get());
    ASSERT_NE(text, nullptr);
    ASSERT_NE(text->GetEditCtrl(), nullptr);
    EXPECT_FALSE(text->IsEditing());
    const CRichTextEngine& e = *text->GetEditCtrl();
    EXPECT_EQ(e.GetText(), QStringLiteral("Visit our home\rsecond"));
    CHARFORMAT cf;
    e.GetCharFormat(6, 9, cf);
    EXPECT_TRUE(cf.dwEffects & CFE_ITALIC);
    EXPECT_TRUE(cf.dwEffects & CFE_UNDERLINE); // the link look
    EXPECT_EQ(cf.crTextColor, page->GetLinkColor().GetColor());
    EXPECT_EQ(cf.szFaceName, QStringLiteral("Arial"));
    ASSERT_EQ(text->GetLinkMgr()->GetCount(), 1);
    EXPECT_EQ(text->GetLinkMgr()->GetAt(0)->m_cpMin, 6);
    EXPECT_EQ(text->GetLinkMgr()->GetAt(0)->m_cpMax, 9);
    EXPECT_EQ(text->GetLinkMgr()->GetAt(0)->GetHref(CHyperLink::kHtml40),
              QStringLiteral("http://example.com/"));
    // GetParaFormat() reports on the selection, and moving that needs a non-const engine. The cast
    // is allowed because GetEditCtrl() hands out a non-const pointer. Position 16 lies inside
    // "second".
    auto* editable = const_cast<CRichTextEngine*>(&e);
    editable->SetSel(16, 16);
    PARAFORMAT pf;
    editable->GetParaFormat(pf);
    EXPECT_EQ(pf.dxStartIndent, 360);
    EXPECT_EQ(pf.wAlignment, PFA_RIGHT);
    EXPECT_EQ(page->FindEditingTextObject(), nullptr);
    text->StartEdit();
    EXPECT_EQ(page->FindEditingTextObject(), text);
    EXPECT_EQ(page->GetEditingTextControl(), text->GetEditCtrl());
    page->ReleaseTextControls();
    EXPECT_FALSE(text->HoldsRichEditOle());
}

} // namespace

namespace {

TEST(RichTextDoc, ItemsFollowTheEngineWhenTheCacheIsStale)
{
    CTextObject object(CRect(0, 0, 200, 40));
    object.CreateEditControl(nullptr, 0, 0, 200, 40, nullptr);
    CRichTextEngine& e = *object.GetEditCtrl();
    e.StreamInRtf("{\\rtf1 a{\\pict\\wmetafile8 00}b{\\object\\objemb{\\*\\objdata 01}}c}");
    CMyRichTextDoc& doc = *object.GetRichTextDoc();
    // Streaming in does not mark the cache stale, so GetItems() returns the list as it was, still
    // empty. Once the cache is marked, the next call rebuilds the list from the engine and clears
    // the mark.
    EXPECT_TRUE(doc.GetItems().empty()); // not stale yet
    doc.InvalidateObjectCache();
    ASSERT_EQ(doc.GetItems().size(), 2u);
    EXPECT_FALSE(doc.IsObjectCacheInvalid());
    EXPECT_FALSE(doc.GetItems()[0]->CanActivate());
    EXPECT_EQ(doc.GetItems()[0]->ShowContainerUI(true), E_NOTIMPL_RESULT);
    EXPECT_FALSE(doc.GetItems()[0]->ConvertTo(QStringLiteral("Other")));
    // Deleting the first item's character: the edit marks the cache stale itself.
    e.SetSel(1, 2);
    // A picture or object takes one character, so a, picture, b, object and c stand at 0 to 4.
    // Removing [1, 2) drops the picture, and the item left must carry the id of the engine's first
    // remaining object.
    e.ReplaceSel(QString());
    EXPECT_TRUE(doc.IsObjectCacheInvalid());
    ASSERT_EQ(doc.GetItems().size(), 1u);
    EXPECT_EQ(doc.GetItems()[0]->GetItemId(), e.GetObjects()[0].second->id);
    doc.SetModifiedFlag(false);
    EXPECT_FALSE(e.GetModify());
    doc.SetModifiedFlag(true);
    EXPECT_TRUE(doc.IsModified());
}

class CAnchorList : public link_services::ILinkNotifier {
  public:
    void NotifyLinkChange(const QString& page, const QString& title, const QString& target,
                          const QString& description) override
    {
        seen << QStringList{page, title, target, description};
    }
    QList<QStringList> seen;
};

TEST(TextObject, ReportsItsAnchorsAndCountsItsLinks)
{
    CAnchorList list;
    link_services::InstallNotifier(&list);
    CFolioDoc page;
    page.SetTitle(QStringLiteral("Home"));
    auto owned = std::make_unique<CTextObject>(CRect(0, 0, 200, 40));
    // The page takes ownership, so a plain pointer is kept for the calls below. It stays usable
    // after RemoveObject() because the result is held in a variable.
    CTextObject* text = owned.get();
    page.AddObject(std::move(owned));
    text->CreateEditControl(nullptr, 0, 0, 200, 40, nullptr);
    text->GetEditCtrl()->StreamInText(QStringLiteral("anchor here and a link"));
    auto anchor = std::make_unique<CHyperLink>();
    anchor->SetTitle(QStringLiteral("Spot"));
    anchor->SetDescription(QStringLiteral("A spot"));
    anchor->SetURL(QStringLiteral("PAGE/spot"));
    text->GetLinkMgr()->AddLinkRange(0, 6, std::move(anchor), true);
    auto link = std::make_unique<CHyperLink>();
    link->SetURL(QStringLiteral("http://x/"));
    text->GetLinkMgr()->AddLinkRange(18, 22, std::move(link), false);
    // Only the anchor may reach the notifier, so one entry is seen, while HasHyperlinks() counts
    // both kinds and returns 2.
    text->ReportAnchors();
    link_services::InstallNotifier(nullptr);
    EXPECT_EQ(text->HasHyperlinks(false), 2);
    ASSERT_EQ(list.seen.size(), 1);
    EXPECT_EQ(list.seen[0][0], QStringLiteral("Home"));
    EXPECT_EQ(list.seen[0][1], QStringLiteral("Spot"));
    EXPECT_EQ(list.seen[0][3], QStringLiteral("A spot"));
    // Taking it off the page ends its editing and lets go of its item interface.
    text->StartEdit();
    auto removed = page.RemoveObject(text);
    EXPECT_FALSE(text->IsEditing());
    EXPECT_FALSE(text->HoldsRichEditOle());
    EXPECT_EQ(text->GetTransparencyMode(), 1);
}

} // namespace

namespace {

TEST(TextObject, LayingOutAfterOpeningKeepsThePagesModifiedState)
{
    // Both starting states are needed: false shows that layout and clean-up do not set the flag,
    // true that they do not clear it.
    for (const bool modified : {false, true}) {
        CFolioDoc page;
        auto text = std::make_unique<CTextObject>(CRect(10, 10, 210, 12)); // too low for its text
        text->CreateEditControl(nullptr, 10, 10, 200, 2, nullptr);
        text->GetEditCtrl()->StreamInText(QStringLiteral("one\rtwo\rthree"));
        // A clone holds stored text and no control, as an object does right after loading, so the
        // page receives a text that has yet to be laid out and is only 2 high for its three lines.
        auto stored = text->Clone(true);
        page.AddObject(std::move(stored));
        page.AddObject(std::make_unique<CTextObject>(CRect(0, 300, 50, 320))); // no text at all
        // Set after the objects are added, so that adding them cannot disturb the starting state.
        page.SetModifiedFlag(modified);
        page.EndAllTextEditing();
        EXPECT_EQ(page.IsPageModified(), modified);
        EXPECT_EQ(page.DeleteEmptyTextObjects(), 1);
        EXPECT_EQ(page.GetObjectList().size(), 1u);
        EXPECT_EQ(page.IsPageModified(), modified);
    }
}

} // namespace
