// The page document: defaults, the page archive of every layout, automatic resizing, the
// z-order, drawing through the pending update rectangle, copies, page templates, the site
// seam and the undo seam.
#include "documents/FolioDoc.h"
#include "documents/PageServices.h"
#include "objects/BackgroundObject.h"
#include "objects/DrawRect.h"
#include "objects/FolioObj.h"
#include "objects/GraphicObject.h"
#include "objects/HyperLink.h"
#include "objects/SoundObject.h"
#include "platform/Archive.h"
#include "platform/Codec1252.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

// ---- Fixture builders ----

// Little-endian bytes in the archive's forms.
class CBytes {
  public:
    // The low byte goes first, so 0x8001 becomes the bytes 01 80. Each of these methods returns
    // the builder, so a record can be written as one chain in archive order.
    CBytes& U16(WORD v)
    {
        m_bytes.append(static_cast<char>(v & 0xFF)).append(static_cast<char>(v >> 8));
        return *this;
    }
    CBytes& U32(DWORD v)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes.append(static_cast<char>((v >> (8 * i)) & 0xFF));
        return *this;
    }
    // The cast keeps the two's complement bits, so a negative coordinate such as -10 is stored as
    // F6 FF FF FF.
    CBytes& I32(LONG v) { return U32(static_cast<DWORD>(v)); }
    CBytes& Size(const CSize& s) { return I32(s.cx).I32(s.cy); }
    CBytes& Rect(const CRect& r) { return I32(r.left).I32(r.top).I32(r.right).I32(r.bottom); }
    // The short string form (below 255 characters).
    CBytes& Str(const QString& text)
    {
        const QByteArray encoded = codec1252::Encode(text);
        m_bytes.append(static_cast<char>(encoded.size())).append(encoded);
        return *this;
    }
    CBytes& Raw(const QByteArray& bytes)
    {
        m_bytes.append(bytes);
        return *this;
    }
    const QByteArray& Get() const { return m_bytes; }

  private:
    QByteArray m_bytes;
};

// The defaults describe a plain page object. The fill colour reaches the record only when fill is
// set, and PageArchive passes transparency mode 0 for the background, so the two kinds of object
// can be told apart after loading.
struct ObjectFields {
    QString name;
    CRect position;
    bool fill = false;
    COLORREF fillColor = 0;
    DWORD transparencyMode = 1;
};

// A page object record without link, anchor, sound, image map or picture, as a page of
// that version holds it. Category 9 (before 36) stands for the content properties 0x0304.
void ObjectRecord(CBytes& b, int version, const ObjectFields& f)
{
    b.Str(f.name).Rect(f.position);
    // The fields are gated by version in the order they stand in the record. A record of version
    // 22 has neither these two values nor the four strings and the picture flag further down; one
    // of version 23 gains only the strings.
    if (version >= 26)
        b.U32(0).U32(0); // locks
    // The current layout needs three values where older ones have one. Because an older page is
    // written back in the current layout, reading the 9 has to yield exactly 1, 0x0304 and 0.
    if (version >= 36)
        b.U32(1).U32(0x0304).U32(0);
    else
        b.U32(9);
    b.U32(0).U32(1).U32(0); // no link, link enabled, no anchor
    b.Str(QString()).Rect(CRect());
    b.U32(0); // no sound
    b.Str(QStringLiteral("PAGE")).Str(QString()).Str(QString());
    b.Str(QStringLiteral("alt")); // version 18 and later
    b.U32(f.transparencyMode).U32(0xFFFFFF);
    b.U32(0); // no image map
    b.U32(0); // no line colour
    // The colour follows only a set flag, so a filled record is four bytes longer than an unfilled
    // one. A reader that took the colour unconditionally would be out of step for the rest of the
    // archive.
    b.U32(f.fill ? 1 : 0);
    if (f.fill)
        b.U32(f.fillColor);
    b.I32(1).I32(1);
    if (version >= 23)
        b.Str(QString()).Str(QString()).Str(QString()).Str(QString());
    if (version >= 28)
        b.U32(0); // no attached picture
}

// Nearly all values differ from each other and from a new page's defaults, so a field that is
// skipped or swapped with its neighbour shows up. The reserved value 7 is checked only through the
// bytes written back, which means the page has to carry it along.
struct PageFields {
    QString name = QStringLiteral("PGVDOC7EAC15102A3B0");
    DWORD collection = 0;
    QString title = QStringLiteral("Home Page");
    // With these objects a refit would shrink the page to the 576 x 720 minimum, although
    // automatic resizing is on. The tests expect 800 x 1000 after loading, so reading must keep
    // the stored size.
    CSize page{800, 1000};
    CSize minimum{576, 720};
    CSize margins{20, 24};
    DWORD autoResize = 1;
    COLORREF link = RGB(0x12, 0x34, 0x56);
    COLORREF visited = RGB(0, 0, 0x80);
    DWORD border = 1;
    DWORD reserved = 7;
    QString head = QStringLiteral("<META NAME=\"x\">");
    QString bodyStart = QStringLiteral("<P>start");
    QString bodyTag = QStringLiteral("onLoad=\"go()\"");
    QString headBody = QStringLiteral("<!-- between -->");
    COLORREF background = RGB(0xCC, 0xFF, 0x00);
    std::vector<ObjectFields> objects{{QStringLiteral("PGVOBJ7EAC1"), CRect(30, 40, 130, 90)},
                                      {QStringLiteral("PGVOBJ7EAC2"), CRect(60, 70, 300, 200)}};
};

// The page archive of those fields at that version.
QByteArray PageArchive(int version, const PageFields& f)
{
    // The order of these writes is the file layout itself. The version has to come first because
    // it decides which of the later fields are there.
    CBytes b;
    b.U32(static_cast<DWORD>(version)).Str(f.name).U32(f.collection).Str(f.title);
    b.Size(f.page).Size(f.minimum).Size(f.margins).U32(f.autoResize);
    b.U32(f.link).U32(f.visited).U32(f.border).U32(f.reserved);
    if (version >= 23)
        b.Str(f.head).Str(f.bodyStart).Str(f.bodyTag);
    if (version >= 24)
        b.Str(f.headBody);
    // The background: its object record with the colour as fill, then picture kind 0.
    ObjectRecord(b, version,
                 {QStringLiteral("BKGOBJ7EAC0"), CRect(0, 0, f.page.cx, f.page.cy), true, f.background, 0});
    b.U32(0);
    // The object count takes 16 bits, unlike the 32-bit values around it.
    b.U16(static_cast<WORD>(f.objects.size()));
    for (std::size_t i = 0; i < f.objects.size(); ++i) {
        // The first object introduces its class: the new-class tag 0xFFFF, schema 0, name length 9
        // and the name. Later objects refer back to it with the class bit 0x8000 plus index 1. The
        // index stays 1 however many objects follow, since the class was the first thing entered
        // in the archive's table.
        if (i == 0)
            b.U16(0xFFFF).U16(0).U16(9).Raw("CFolioObj");
        else
            b.U16(0x8001); // the class stored first
        ObjectRecord(b, version, f.objects[i]);
    }
    return b.Get();
}

// What a page of that version holds once read.
PageFields AfterLoading(int version, PageFields f)
{
    // Layouts before 23 lack all three of these strings and those before 24 lack the fourth, so
    // they are expected to come back empty. The other fields are in every layout and pass through
    // unchanged.
    if (version < 23)
        f.head = f.bodyStart = f.bodyTag = QString();
    if (version < 24)
        f.headBody = QString();
    return f;
}

// Writes the page into a memory buffer and hands the bytes over, so tests can compare whole
// archives and catch differences that no getter reveals.
QByteArray Store(CFolioDoc& doc)
{
    CArchive ar(CArchive::store, {}, &doc);
    doc.Serialize(ar);
    return ar.TakeBuffer();
}

// An archive exception from Serialize passes straight through to the caller, which the tests with
// damaged input rely on.
void Load(CFolioDoc& doc, const QByteArray& bytes)
{
    CArchive ar(CArchive::load, bytes, &doc);
    doc.Serialize(ar);
}

// ---- Fakes ----

// Records what the page tells its views.
class CRecordingView : public IFolioDocView {
  public:
    struct Call {
        long hint;
        CObject* object;
    };
    void OnUpdate(IFolioDocView*, long hint, CObject* object) override { calls.push_back({hint, object}); }
    void OnDocumentClosing() override { ++closings; }
    int Count(long hint) const
    {
        int n = 0;
        for (const Call& call : calls)
            n += call.hint == hint ? 1 : 0;
        return n;
    }
    std::vector<Call> calls;
    int closings = 0;
};

class CFakeDrawView : public IFolioDrawView {
  public:
    bool IsActive() const override { return active; }
    // Reading the flag also clears it: the first call after a suppression returns true and the
    // next returns false. A drawing that asked once per object would therefore suppress the
    // handles of the first object only.
    bool CheckSuppressHandles() override
    {
        ++suppressChecks;
        const bool was = suppress;
        suppress = false;
        return was;
    }
    bool IsSelected(const CFolioObj* object) const override { return selected.count(object) != 0; }

    bool active = true;
    bool suppress = false;
    int suppressChecks = 0;
    std::set<const CFolioObj*> selected;
};

class CFakeSite : public IPageSite {
  public:
    QString GetPageFileName(const QString& pageName, int mode) const override
    {
        // Mode 0 gives the plain name and any other mode the _40 name, so the resulting file name
        // shows which mode reached the site.
        return pageName + (mode == 0 ? QStringLiteral(".htm") : QStringLiteral("_40.htm"));
    }
    bool GetBuildHTML32() const override { return html32; }
    bool GetBuildHTML40() const override { return html40; }
    bool GetUsePNG() const override { return png; }
    bool GetSuppressScriptErrors() const override { return suppressErrors; }
    void SetPageModified(CFolioDoc* page, bool flag) override { modified[page] = flag; }
    // A page without an entry counts as modified. Tests that want to see a page become modified
    // have to store false for it first.
    bool IsPageModified(const CFolioDoc* page) const override
    {
        auto it = modified.find(page);
        return it == modified.end() || it->second;
    }
    bool ClosePageDocument(CFolioDoc*) override
    {
        ++closeRequests;
        return allowClose;
    }

    bool html32 = true, html40 = false, png = true, suppressErrors = true;
    bool allowClose = false;
    int closeRequests = 0;
    std::map<const CFolioDoc*, bool> modified;
};

// An object that paints its rectangle in its colour and counts how it was drawn.
class CPaintedObject : public CFolioObj {
  public:
    CPaintedObject(const CRect& r, QColor c) : CFolioObj(r), color(c) {}
    void Draw(QPainter& painter, const CRect*, bool keepCache) override
    {
        CRect r = GetPosition();
        // The position is copied first, so normalising it for painting leaves the object's own
        // rectangle alone.
        r.NormalizeRect();
        painter.fillRect(r.ToQRect(), color);
        ++draws;
        lastKeepCache = keepCache;
    }
    QColor color;
    int draws = 0;
    bool lastKeepCache = false;
};

// Builds the object in place and gives it to the page at that z-order position. The page owns it
// from then on, so the returned reference is good only until the object is removed and destroyed,
// or deleted with the page's contents.
template <class T, class... Args> T& Add(CFolioDoc& doc, int position, Args&&... args)
{
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    // The reference is taken before the move, because the pointer is empty afterwards.
    T& ref = *owned;
    doc.AddObject(std::move(owned), position);
    return ref;
}

// The names come in list order, which is the drawing order: index 0 is at the bottom.
std::vector<QString> Names(const CFolioDoc& doc)
{
    std::vector<QString> names;
    for (const auto& object : doc.GetObjectList())
        names.push_back(object->GetName());
    return names;
}

QString Show(const CRect& r)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom);
}

QImage Canvas(int w, int h, QColor color)
{
    // Pixels of this format read back with full alpha, as qRgb also produces, so they can be
    // compared directly with the colour constants below.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

const QRgb kGrey = qRgb(128, 128, 128);
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kGreen = qRgb(0, 255, 0);
const QRgb kBlue = qRgb(0, 0, 255);

} // namespace

// ---- Defaults ----

TEST(FolioDoc, NewPageHasTheDefaults)
{
    CFolioDoc doc;
    EXPECT_EQ(doc.GetPageSize(), CSize(576, 720));
    EXPECT_EQ(doc.GetMinPageSize(), CSize(576, 720));
    EXPECT_EQ(doc.GetMargins(), CSize(18, 18));
    EXPECT_TRUE(doc.GetAutoResize());
    EXPECT_EQ(doc.GetPageRect(), CRect(0, 0, 576, 720));
    EXPECT_EQ(doc.GetBackground().GetPosition(), CRect(0, 0, 576, 720));
    EXPECT_EQ(doc.GetBackgroundColor(), RGB(255, 255, 255));
    EXPECT_EQ(doc.GetBackground().GetDocument(), &doc);
    EXPECT_EQ(doc.GetLinkColor().GetHTMLText(), QStringLiteral("red"));
    EXPECT_EQ(doc.GetVisitedLinkColor().GetHTMLText(), QStringLiteral("lime"));
    EXPECT_EQ(doc.GetTitleText(), QStringLiteral("Untitled"));
    EXPECT_TRUE(doc.GetPageName().startsWith(QStringLiteral("PGVDOC")));
    EXPECT_TRUE(doc.GetObjectList().empty());
    // A page that was never read from an archive already reports the current layout version.
    EXPECT_EQ(doc.GetFileVersion(), 36);
    EXPECT_EQ(doc.GetCollectionFlag(), 0);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(doc.GetUpdateRect().IsRectEmpty());
    ASSERT_NE(doc.GetUndoManager(), nullptr);
    EXPECT_EQ(doc.GetUndoManager()->GetDocument(), &doc);
    EXPECT_EQ(doc.GetSite(), nullptr);
    // Without a site the build questions are answered with false instead of failing.
    EXPECT_FALSE(doc.SiteBuildsHTML40());
    EXPECT_FALSE(doc.HasAudioClips());

    // The first page is still alive here, so this shows that two pages existing side by side get
    // different generated names.
    CFolioDoc other;
    EXPECT_NE(other.GetPageName(), doc.GetPageName());
}

TEST(FolioDoc, PageSizeNeverFallsBelowTheMinimum)
{
    CFolioDoc doc;
    CRecordingView view;
    doc.AddView(&view);

    // The request is raised to the minimum first and compared with the current size afterwards.
    // 100 x 100 becomes 576 x 720, which is what the page already has, so nothing is reported.
    doc.SetPageSize(100, 100);
    EXPECT_EQ(doc.GetPageSize(), CSize(576, 720));
    EXPECT_TRUE(view.calls.empty()) << "an unchanged size updates no view";

    // Each axis is limited on its own: 800 is kept, while 100 is raised to 720. The background
    // follows the page, and the whole new area becomes pending.
    doc.SetPageSize(800, 100);
    EXPECT_EQ(doc.GetPageSize(), CSize(800, 720));
    EXPECT_EQ(doc.GetPageRect(), CRect(0, 0, 800, 720));
    EXPECT_EQ(doc.GetBackground().GetPosition(), CRect(0, 0, 800, 720));
    EXPECT_EQ(view.Count(CFolioDoc::kHintPageRect), 1);
    EXPECT_EQ(doc.GetUpdateRect(), CRect(0, 0, 800, 720));

    // A larger minimum brings the page to it while auto-resize is on.
    doc.SetMinPageSize(900, 900);
    EXPECT_EQ(doc.GetPageSize(), CSize(900, 900));
    // With automatic resizing off the minimum can rise above the current size without touching the
    // page, so 900 x 900 stays although the minimum is now 1000 x 1000.
    doc.SetAutoResize(false);
    doc.SetMinPageSizeFrom(CSize(1000, 1000));
    EXPECT_EQ(doc.GetPageSize(), CSize(900, 900));
    // The view was declared after the page and is destroyed before it, so it has to be
    // unregistered while both still exist.
    doc.RemoveView(&view);
}

// ---- The page archive ----

TEST(FolioDocArchive, EveryVersionReadsAndWritesBackAsTheCurrentOne)
{
    const PageFields fields;
    // The versions sit around the layout changes: 22 lacks all the optional page strings, 23 has
    // three of the four, 35 has everything but the split content properties, and 36 is the current
    // layout.
    for (int version : {22, 23, 35, 36}) {
        SCOPED_TRACE(version);
        CFolioDoc doc;
        CRecordingView view;
        doc.AddView(&view);
        Load(doc, PageArchive(version, fields));
        const PageFields expect = AfterLoading(version, fields);

        EXPECT_EQ(doc.GetPageName(), expect.name);
        EXPECT_EQ(doc.GetTitleText(), expect.title);
        EXPECT_EQ(doc.GetPageSize(), expect.page);
        EXPECT_EQ(doc.GetMinPageSize(), expect.minimum);
        EXPECT_EQ(doc.GetMargins(), expect.margins);
        EXPECT_EQ(doc.GetPageRect(), CRect(0, 0, 800, 1000));
        EXPECT_EQ(doc.GetLinkColor().GetColor(), expect.link);
        EXPECT_EQ(doc.GetVisitedLinkColor().GetColor(), expect.visited);
        EXPECT_TRUE(doc.GetBorderOnLinkedPictures());
        EXPECT_EQ(doc.GetHeadHTML(), expect.head);
        EXPECT_EQ(doc.GetBodyStartHTML(), expect.bodyStart);
        EXPECT_EQ(doc.GetBodyTagHTML(), expect.bodyTag);
        EXPECT_EQ(doc.GetHeadBodyHTML(), expect.headBody);
        EXPECT_EQ(doc.GetBackgroundColor(), expect.background);
        // The background was stored with mode 0 and the page objects with mode 1, so a mode that
        // fell back to the object default would be noticed here.
        EXPECT_EQ(doc.GetBackground().GetTransparencyMode(), 0);
        EXPECT_EQ(doc.GetBackground().GetDocument(), &doc);
        ASSERT_EQ(doc.GetObjectList().size(), 2u);
        EXPECT_EQ(doc.GetObjectList()[0]->GetName(), QStringLiteral("PGVOBJ7EAC1"));
        EXPECT_EQ(doc.GetObjectList()[1]->GetPosition(), CRect(60, 70, 300, 200));
        for (const auto& object : doc.GetObjectList())
            EXPECT_EQ(object->GetDocument(), &doc);
        EXPECT_EQ(doc.GetFileVersion(), 36);
        EXPECT_EQ(doc.IsModified(), version < 36) << "older pages are marked modified";
        // Only a lower bound is checked, since loading may report the page rectangle more than
        // once.
        EXPECT_GE(view.Count(CFolioDoc::kHintPageRect), 1);
        EXPECT_EQ(doc.GetUpdateRect(), CRect(0, 0, 800, 1000));

        const QByteArray written = Store(doc);
        // Comparing the bytes covers what the getters above do not, such as the reserved value,
        // the collection flag and the class tags. The expected archive is built from the fields as
        // loaded, so strings an old layout lacks are written as empty ones.
        EXPECT_EQ(written, PageArchive(36, expect));
        doc.RemoveView(&view);
    }
}

TEST(FolioDocArchive, OlderPageInASiteMarksItsEntry)
{
    CFakeSite site;
    CFolioDoc doc;
    // The site has to be attached before loading, because loading decides where the modified mark
    // goes: to the site's entry, or to the page's own flag when there is no site.
    doc.SetWebSiteDoc(&site);
    // A missing entry already counts as modified, so false is stored first to make the change
    // visible.
    site.modified[&doc] = false;
    Load(doc, PageArchive(35, PageFields()));
    EXPECT_TRUE(site.modified[&doc]);
    EXPECT_FALSE(doc.IsModified()) << "the site answers for a page inside it";
    EXPECT_TRUE(doc.IsPageModified());
}

TEST(FolioDocArchive, DamagedOrNewerArchivesAreRefusedAndLeaveThePageAsItWas)
{
    QByteArray newer = PageArchive(36, PageFields());
    // The version is stored low byte first, so changing byte 0 turns 36 into 37 and leaves the
    // rest of the archive well formed.
    newer[0] = 37;
    QByteArray huge = newer;
    // All four version bytes become 0xFF. Read as a signed number this would be -1 and pass for an
    // old version, so the limit has to be checked on the unsigned value.
    huge[0] = huge[1] = huge[2] = huge[3] = '\xFF';
    const QByteArray whole = PageArchive(36, PageFields());
    // A list whose object tag names no class.
    QByteArray badTag = whole;
    // The tag, the schema and the name length take two bytes each, so the class tag starts six
    // bytes before the name. It is overwritten with 0x8005, a reference to class index 5, which
    // nothing in this archive has introduced by then.
    const qsizetype tag = badTag.indexOf("CFolioObj") - 6;
    ASSERT_GT(tag, 0);
    badTag[tag] = '\x05';
    badTag[tag + 1] = '\x80';

    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // The archive ends in a four-byte value, so dropping three bytes leaves one byte of it, after
    // everything else has been read. The background cut keeps 10 of the 11 characters of its name.
    // An empty archive already fails at the version.
    const Case cases[] = {
        {"version 37", newer},
        {"version 0xFFFFFFFF", huge},
        {"cut inside the last object", whole.left(whole.size() - 3)},
        {"cut inside the background", whole.left(whole.indexOf("BKGOBJ") + 10)},
        {"unknown object tag", badTag},
        {"empty", QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFolioDoc doc;
        CFolioObj& kept = Add<CFolioObj>(doc, CFolioDoc::kTop, CRect(5, 5, 50, 50));
        const QString name = doc.GetPageName();
        // The address is kept as well as the colour, because a failed read must not even replace
        // the background object by an equal one.
        const CBackgroundObject* background = &doc.GetBackground();
        // Title and page name stand before most of the cut points and are read successfully there.
        // That they are unchanged below means nothing may be taken over until the whole archive
        // has been read.
        EXPECT_THROW(Load(doc, c.bytes), CArchiveException);
        ASSERT_EQ(doc.GetObjectList().size(), 1u);
        EXPECT_EQ(doc.GetObjectList()[0].get(), &kept);
        EXPECT_EQ(doc.GetPageName(), name);
        EXPECT_EQ(&doc.GetBackground(), background);
        EXPECT_EQ(doc.GetBackgroundColor(), RGB(255, 255, 255));
        EXPECT_EQ(doc.GetFileVersion(), 36);
        EXPECT_EQ(doc.GetTitleText(), QStringLiteral("Untitled"));
        EXPECT_FALSE(doc.IsModified());
    }
}

TEST(FolioDocArchive, ReadingReplacesTheObjectsAndTheHistory)
{
    // The undo managers hold references to these two variables and the last one dies with the
    // page, so both are declared outside the block that holds the page.
    std::vector<CFolioDoc*> bound;
    int deleted = 0;
    class CCountingUndo : public IUndoManager {
      public:
        CCountingUndo(std::vector<CFolioDoc*>& b, int& d) : m_bound(b), m_deleted(d) {}
        ~CCountingUndo() override { ++m_deleted; }
        void SetDocument(CFolioDoc* doc) override
        {
            m_doc = doc;
            m_bound.push_back(doc);
        }
        CFolioDoc* GetDocument() const override { return m_doc; }

      private:
        std::vector<CFolioDoc*>& m_bound;
        int& m_deleted;
        CFolioDoc* m_doc = nullptr;
    };
    // The factory has to be in place before the page is constructed, since a page gets its undo
    // manager as it is made.
    page_services::InstallUndoManagerFactory(
        [&]() -> std::unique_ptr<IUndoManager> { return std::make_unique<CCountingUndo>(bound, deleted); });
    {
        CFolioDoc doc;
        Add<CFolioObj>(doc, CFolioDoc::kTop, CRect(5, 5, 50, 50));
        // The counts are taken after construction and compared as differences, so the test does
        // not depend on how many managers were made up to this point.
        const int deletedBefore = deleted;
        const std::size_t boundBefore = bound.size();
        Load(doc, PageArchive(36, PageFields()));
        EXPECT_EQ(Names(doc),
                  (std::vector<QString>{QStringLiteral("PGVOBJ7EAC1"), QStringLiteral("PGVOBJ7EAC2")}));
        // One old history is destroyed and one new one bound. A history kept across a load would
        // refer to objects that the page no longer has.
        EXPECT_EQ(deleted, deletedBefore + 1);
        EXPECT_EQ(bound.size(), boundBefore + 1);
        EXPECT_EQ(bound.back(), &doc);
    }
    // The installed function refers to local variables of this test, so it is replaced by an empty
    // one before they go out of scope.
    page_services::InstallUndoManagerFactory({});
}

// ---- Automatic resizing ----

TEST(FolioDocResize, RecalcPageSizeTable)
{
    // Per axis the objects move by the margin minus the smallest edge, if that is positive: with
    // margin 18 and a left edge of -10 the shift is 28. The page then reaches two margins past the
    // furthest edge, but is never smaller than the minimum: 1218 + 2 * 18 = 1254.
    struct Case {
        const char* what;
        std::vector<CRect> objects;
        CSize margins;
        CSize shift; // (-7, -7): none handed back; with a shift both are
        CSize page;
        std::vector<CRect> after;
    };
    // In the case of two objects the leftmost edge, -300, moves both by 318, so the other object
    // ends at 1318 and the page at 1354. The line has no height and would vanish from a union of
    // rectangles; without it the smallest left edge would be 50 and nothing would move.
    const Case cases[] = {
        {"closer to the edges than the margins",
         {CRect(-10, 5, 200, 300)},
         {18, 18},
         {28, 13},
         {576, 720},
         {CRect(18, 18, 228, 313)}},
        {"beyond the minimum",
         {CRect(100, 100, 900, 1000)},
         {18, 18},
         {-7, -7},
         {936, 1036},
         {CRect(100, 100, 900, 1000)}},
        {"shifted further than the margin",
         {CRect(-500, 0, 700, 800)},
         {18, 18},
         {518, 18},
         {1254, 854},
         {CRect(18, 18, 1218, 818)}},
        {"two objects, one shifted past the other",
         {CRect(-300, 50, 0, 100), CRect(900, 50, 1000, 1200)},
         {18, 18},
         {318, 0},
         {1354, 1236},
         {CRect(18, 50, 318, 100), CRect(1218, 50, 1318, 1200)}},
        {"a straight line counts",
         {CRect(-40, 30, 100, 30), CRect(50, 50, 60, 60)},
         {10, 10},
         {50, 0},
         {576, 720},
         {CRect(10, 30, 150, 30), CRect(100, 50, 110, 60)}},
        {"other margins", {CRect(0, 0, 1000, 100)}, {40, 0}, {40, 0}, {1120, 720}, {CRect(40, 0, 1040, 100)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFolioDoc doc;
        // Resizing stays off while the objects are added, so they keep positions outside the
        // margins. Switching it on again must not move them either, or RecalcPageSize would have
        // no shift left to report.
        doc.SetAutoResize(false);
        doc.SetResizeMargins(c.margins.cx, c.margins.cy);
        for (const CRect& r : c.objects)
            Add<CFolioObj>(doc, CFolioDoc::kTop, r);
        doc.SetAutoResize(true);
        // No shift in the table is negative, so -7 marks an untouched output. If only one axis
        // moves, the other is still written, as 0.
        int dx = -7;
        int dy = -7;
        doc.RecalcPageSize(&dx, &dy);
        EXPECT_EQ(CSize(dx, dy), c.shift);
        EXPECT_EQ(doc.GetPageSize(), c.page);
        EXPECT_TRUE(doc.GetAutoResize());
        for (std::size_t i = 0; i < c.after.size(); ++i) {
            const CRect& r = doc.GetObjectList()[i]->GetPosition();
            EXPECT_EQ(Show(r), Show(c.after[i]));
            // The page holds every object.
            EXPECT_LE(r.right, doc.GetPageSize().cx);
            EXPECT_LE(r.bottom, doc.GetPageSize().cy);
        }
    }
}

TEST(FolioDocResize, EmptyPageTakesTheMinimumAndOffMeansOff)
{
    CFolioDoc doc;
    // The left and top edges lie exactly on the margin of 18, so nothing moves and the page
    // becomes 2000 + 36 on both axes. Null is accepted for either shift output.
    CFolioObj& big = Add<CFolioObj>(doc, CFolioDoc::kTop, CRect(18, 18, 2000, 2000));
    doc.RecalcPageSize(nullptr, nullptr);
    EXPECT_EQ(doc.GetPageSize(), CSize(2036, 2036));
    std::unique_ptr<CFolioObj> removed = doc.RemoveObject(&big);
    EXPECT_EQ(doc.GetPageSize(), CSize(576, 720)) << "removing refits the page";

    doc.SetAutoResize(false);
    auto far = std::make_unique<CFolioObj>(CRect(-100, -100, 3000, 3000));
    CFolioObj* farPtr = far.get();
    doc.AddObject(std::move(far));
    // With resizing off even the explicit call leaves the page and the object alone, and so do new
    // margins, although the object extends past the page on all four sides.
    doc.RecalcPageSize(nullptr, nullptr);
    doc.SetResizeMargins(5, 5);
    EXPECT_EQ(doc.GetPageSize(), CSize(576, 720));
    EXPECT_EQ(farPtr->GetPosition(), CRect(-100, -100, 3000, 3000));
    std::unique_ptr<CFolioObj> gone = doc.RemoveObject(farPtr);
    EXPECT_EQ(doc.GetPageSize(), CSize(576, 720));

    // New margins refit a page with auto-resize on.
    doc.SetAutoResize(true);
    // With margins of 30 the left edge ends at 30 and the right one at 1030, which gives a width
    // of 1030 + 60 = 1090. The height stays at the minimum of 720.
    Add<CFolioObj>(doc, CFolioDoc::kTop, CRect(0, 0, 1000, 100));
    doc.SetResizeMargins(30, 30);
    EXPECT_EQ(doc.GetPageSize(), CSize(1090, 720));
}

// ---- Objects ----

TEST(FolioDocObjects, AddObjectPositions)
{
    CFolioDoc doc;
    CRecordingView view;
    doc.AddView(&view);
    // The wizard type serves as a label here, so the final order can be read back without keeping
    // a pointer to each object.
    auto add = [&doc](const char* name, int position) {
        auto object = std::make_unique<CDrawRect>(CRect(0, 0, 10, 10));
        object->SetWizardType(QString::fromLatin1(name));
        return doc.AddObject(std::move(object), position);
    };
    // Any negative position appends, and so does one beyond the count: 99 with six objects gives
    // index 6. Any other position inserts before the object now there, so 4 lands just before C.
    EXPECT_EQ(add("A", -1), 0);
    EXPECT_EQ(add("B", -1), 1);
    EXPECT_EQ(add("C", -5), 2);
    EXPECT_EQ(add("bottom", 0), 0);
    EXPECT_EQ(add("second", 1), 1);
    EXPECT_EQ(add("before C", 4), 4);
    EXPECT_EQ(add("past the end", 99), 6);
    EXPECT_EQ(add("at the count", 7), 7);
    // A null object is refused with -1 and adds nothing, which is why the view below counts eight
    // updates for nine calls.
    EXPECT_EQ(doc.AddObject(nullptr), -1);

    std::vector<QString> order;
    for (const auto& object : doc.GetObjectList()) {
        order.push_back(object->GetWizardType());
        EXPECT_EQ(object->GetDocument(), &doc);
    }
    EXPECT_EQ(order, (std::vector<QString>{"bottom", "second", "A", "B", "before C", "C", "past the end",
                                           "at the count"}));
    EXPECT_EQ(view.Count(CFolioDoc::kHintObject), 8) << "each added object is invalidated";

    // Removing hands the object back with its old index; a stranger changes nothing.
    CFolioObj* second = doc.GetObjectList()[1].get();
    // The marker -9 is neither a valid index nor the -1 that reports failure, so both results
    // prove that the output was written.
    int index = -9;
    std::unique_ptr<CFolioObj> removed = doc.RemoveObject(second, &index);
    EXPECT_EQ(removed.get(), second);
    EXPECT_EQ(index, 1);
    // The page hands over ownership and clears the object's link to it. The object stays alive in
    // this pointer, so its address can still be used for the lookups that follow.
    EXPECT_EQ(removed->GetDocument(), nullptr);
    EXPECT_EQ(doc.GetObjectList().size(), 7u);
    EXPECT_EQ(doc.IndexOf(second), -1);
    EXPECT_EQ(doc.RemoveObject(second, &index), nullptr);
    EXPECT_EQ(index, -1);
    // This object lives on the stack. A removal that took it without finding it in the list would
    // try to delete it.
    CFolioObj stranger(CRect(0, 0, 1, 1));
    EXPECT_EQ(doc.RemoveObject(&stranger), nullptr);
    EXPECT_EQ(doc.GetObjectList().size(), 7u);

    doc.DeleteAllObjects();
    EXPECT_TRUE(doc.GetObjectList().empty());
    doc.RemoveView(&view);
}

TEST(FolioDocObjects, HitTestingFromTheTop)
{
    CFolioDoc doc;
    CFolioObj& lower = Add<CFolioObj>(doc, CFolioDoc::kTop, CRect(0, 0, 100, 100));
    CFolioObj& upper = Add<CFolioObj>(doc, CFolioDoc::kTop, CRect(50, 50, 150, 150));
    EXPECT_EQ(doc.ObjectAt(CPoint(60, 60), false), &upper);
    EXPECT_EQ(doc.ObjectAt(CPoint(10, 10), false), &lower);
    EXPECT_EQ(doc.ObjectAt(CPoint(100, 20), false), nullptr) << "right edges are outside";
    // Normalised, the area is (120, 0, 140, 60). It lies to the right of the lower object and
    // overlaps the upper one between y 50 and 60.
    EXPECT_EQ(doc.HitTestObjects(CRect(140, 0, 120, 60), false), &upper) << "rectangles are normalised";

    // Merged away: drawn by the lower object's merged picture, which stands for both.
    upper.SetMergedAway();
    // The merged picture covers both objects, so with the flag set even (140, 140), which is
    // outside the lower object's own rectangle, belongs to the lower one. With the flag off the
    // objects are tested one by one, as if they were not merged.
    lower.SetMergedPicture(std::make_unique<CFolioObj>(CRect(0, 0, 150, 150)));
    EXPECT_EQ(doc.ObjectAt(CPoint(60, 60), true), &lower);
    EXPECT_EQ(doc.ObjectAt(CPoint(140, 140), true), &lower);
    EXPECT_EQ(doc.ObjectAt(CPoint(140, 140), false), &upper);
    lower.ReleaseMergedPicture();
    upper.ClearMergedAway();

    EXPECT_EQ(doc.FindObjectByName(upper.GetName()), &upper);
    // The lookup is sensitive to case.
    EXPECT_EQ(doc.FindObjectByName(upper.GetName().toLower()), nullptr);
}

TEST(FolioDocObjects, UsesSoundAndLinksByIdentity)
{
    CFolioDoc doc;
    CFolioObj& object = Add<CFolioObj>(doc, CFolioDoc::kTop, CRect(0, 0, 10, 10));
    object.SetLink(std::make_unique<CHyperLink>());
    object.SetAnchor(std::make_unique<CHyperLink>());
    object.SetSound(std::make_unique<CSoundObject>());
    // The background's sound counts as used by the page too, although the background is not in the
    // object list.
    doc.GetBackground().SetSound(std::make_unique<CSoundObject>());
    // It is built just like the sounds in use, so a comparison by content could match it. Only the
    // address may decide.
    const CSoundObject equal;

    EXPECT_TRUE(doc.UsesSound(object.GetSound()));
    EXPECT_TRUE(doc.UsesSound(doc.GetBackground().GetSound()));
    EXPECT_FALSE(doc.UsesSound(&equal));
    EXPECT_FALSE(doc.UsesSound(nullptr));
    EXPECT_TRUE(doc.UsesLink(object.GetLink()));
    // Link and anchor are held by the same object but answered by separate methods, and neither
    // may find the other.
    EXPECT_FALSE(doc.UsesLink(object.GetAnchorLink()));
    EXPECT_TRUE(doc.UsesSecondLink(object.GetAnchorLink()));
    EXPECT_FALSE(doc.UsesSecondLink(object.GetLink()));
    EXPECT_FALSE(doc.UsesLink(nullptr));
}

// ---- The pending update rectangle and drawing ----

TEST(FolioDocDrawing, UpdateRectangleAfterMoves)
{
    CFolioDoc doc;
    CFolioObj& object = Add<CFolioObj>(doc, CFolioDoc::kTop, CRect(10, 10, 50, 50));
    // Adding an object makes its area pending, so the rectangle is cleared to leave only the
    // effect of the move.
    doc.ClearUpdateRect();

    object.MoveTo(CRect(100, 100, 140, 140));
    EXPECT_EQ(Show(doc.GetUpdateRect()), Show(CRect(10, 10, 140, 140))) << "the old area and the new";
    doc.ClearUpdateRect();
    doc.AddUpdateRect(CRect(30, 40, 20, 10));
    EXPECT_EQ(Show(doc.GetUpdateRect()), Show(CRect(20, 10, 30, 40))) << "normalised when nothing is pending";
    // A plain minimum and maximum would stretch the pending area to the origin, giving (0, 0, 30,
    // 40), so empty areas have to be skipped.
    doc.AddUpdateRect(CRect(0, 0, 0, 0));
    EXPECT_EQ(Show(doc.GetUpdateRect()), Show(CRect(20, 10, 30, 40))) << "an empty area adds nothing";

    // A shift by the automatic resize repaints where the objects were and are.
    doc.ClearUpdateRect();
    // Moving an object does not refit the page by itself. The object stays at -20 until
    // RecalcPageSize moves it by 18 + 20 = 38, to 18 through 58. The pending area covers both
    // places.
    object.MoveTo(CRect(-20, 100, 20, 140));
    doc.ClearUpdateRect();
    int dx = 0;
    doc.RecalcPageSize(&dx, nullptr);
    EXPECT_EQ(dx, 38);
    EXPECT_EQ(Show(doc.GetUpdateRect()), Show(CRect(-20, 100, 58, 140)));

    // Drawing empties it.
    QImage image = Canvas(100, 100, Qt::gray);
    QPainter painter(&image);
    // The pending area reaches down to 140 while the image is only 100 high, and still all of it
    // counts as done.
    doc.DrawObjects(painter, nullptr);
    EXPECT_TRUE(doc.GetUpdateRect().IsRectEmpty());
}

TEST(FolioDocDrawing, DrawsThePendingAreaInZOrder)
{
    CFolioDoc doc;
    CPaintedObject& red = Add<CPaintedObject>(doc, CFolioDoc::kTop, CRect(10, 10, 60, 60), QColor(kRed));
    CPaintedObject& blue = Add<CPaintedObject>(doc, CFolioDoc::kTop, CRect(40, 40, 90, 90), QColor(kBlue));
    // Position 1 puts green between the two already there, so the drawing order is red, green,
    // blue although green was added last.
    CPaintedObject& green = Add<CPaintedObject>(doc, 1, CRect(30, 30, 70, 70), QColor(kGreen));
    ASSERT_EQ(doc.IndexOf(&green), 1);

    // The image is larger than the 576 x 720 page, which leaves a strip where drawing outside the
    // page would be seen.
    QImage image = Canvas(600, 750, QColor(kGrey));
    doc.ClearUpdateRect();
    {
        QPainter painter(&image);
        doc.DrawObjects(painter, nullptr);
    }
    EXPECT_EQ(image.pixel(20, 20), kGrey) << "nothing pending, nothing drawn";
    EXPECT_EQ(red.draws, 0);

    doc.RefreshPageRect();
    {
        QPainter painter(&image);
        doc.DrawObjects(painter, nullptr);
    }
    EXPECT_EQ(image.pixel(5, 5), kWhite) << "the background first";
    EXPECT_EQ(image.pixel(20, 20), kRed);
    // This point is inside red and green but not blue, while (50, 50) is inside all three, so each
    // pixel identifies the topmost object covering it.
    EXPECT_EQ(image.pixel(35, 35), kGreen) << "green above red";
    EXPECT_EQ(image.pixel(50, 50), kBlue) << "blue at the top";
    EXPECT_EQ(image.pixel(580, 10), kGrey) << "outside the page";
    EXPECT_TRUE(red.lastKeepCache) << "without a view the caches are kept";

    // Only the pending area is painted, whatever the objects draw.
    image = Canvas(600, 750, QColor(kGrey));
    doc.AddUpdateRect(CRect(0, 0, 45, 45));
    {
        QPainter painter(&image);
        doc.DrawObjects(painter, nullptr);
        // The clipping that limits the drawing to the pending area has to be undone before
        // returning, or the caller's later painting would be cut off.
        EXPECT_FALSE(painter.hasClipping()) << "the painter's state is put back";
    }
    EXPECT_EQ(image.pixel(20, 20), kRed);
    EXPECT_EQ(image.pixel(42, 42), kBlue);
    // Blue covers this point and red covers (20, 50), but both lie beyond the pending edge at 45
    // and keep the canvas colour.
    EXPECT_EQ(image.pixel(46, 46), kGrey);
    EXPECT_EQ(image.pixel(20, 50), kGrey);
}

TEST(FolioDocDrawing, HandlesOfSelectedObjectsInTheActiveView)
{
    CFolioDoc doc;
    CPaintedObject& first = Add<CPaintedObject>(doc, CFolioDoc::kTop, CRect(20, 20, 60, 60), QColor(kRed));
    CPaintedObject& second = Add<CPaintedObject>(doc, CFolioDoc::kTop, CRect(100, 20, 140, 60), QColor(kRed));
    CFakeDrawView view;
    view.selected = {&first, &second};

    // Each drawing starts with a fresh canvas, because inverting a handle a second time would
    // erase it, and with the whole page pending, because the previous drawing emptied the update
    // rectangle.
    auto draw = [&doc, &view]() {
        QImage image = Canvas(200, 100, QColor(kGrey));
        doc.RefreshPageRect();
        QPainter painter(&image);
        doc.DrawObjects(painter, &view);
        return image;
    };
    // A handle inverts a 7 x 7 square on the corner: white page outside, red inside.
    const QRgb black = qRgb(0, 0, 0);
    const QRgb cyan = qRgb(0, 255, 255);
    QImage image = draw();
    // The handle on the corner (20, 20) covers both (18, 18) and (21, 21): outside the object
    // white turns black, inside it red turns cyan.
    EXPECT_EQ(image.pixel(18, 18), black);
    EXPECT_EQ(image.pixel(21, 21), cyan);
    EXPECT_EQ(image.pixel(98, 18), black);
    EXPECT_TRUE(first.lastKeepCache);

    // One suppression holds for the whole drawing and only for it.
    view.suppress = true;
    image = draw();
    EXPECT_EQ(image.pixel(18, 18), kWhite);
    // The second object matters here. The view's answer clears itself, so its handles stay hidden
    // only if the page asks once and uses that answer for all objects.
    EXPECT_EQ(image.pixel(98, 18), kWhite);
    image = draw();
    EXPECT_EQ(image.pixel(98, 18), black);

    // Unselected objects and inactive views draw no handles; an inactive view drops caches.
    view.selected = {&second};
    image = draw();
    EXPECT_EQ(image.pixel(18, 18), kWhite);
    EXPECT_EQ(image.pixel(98, 18), black);
    view.active = false;
    image = draw();
    EXPECT_EQ(image.pixel(98, 18), kWhite);
    // The keep-cache argument follows the view's state: true for an active view or none at all,
    // false for an inactive one.
    EXPECT_FALSE(second.lastKeepCache);
}

TEST(FolioDocDrawing, OnlyWhatTheDeviceShowsIsDrawn)
{
    // A page far larger than any device, tiled with a 1 x 1 picture: the objects are asked
    // for the visible part, not for billions of tiles.
    CFolioDoc doc;
    // Automatic resizing is on, so raising the minimum also enlarges the page. The value stays
    // below the largest signed 32-bit number, 2147483647.
    doc.SetMinPageSize(2000000000, 2000000000);
    CGraphicObject tile;
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(QColor(kGreen));
    ASSERT_EQ(tile.SetFromBitmap(pixel), CGraphicObject::kSuccess);
    doc.SetBackgroundImage(&tile);
    CPaintedObject& red = Add<CPaintedObject>(doc, CFolioDoc::kTop, CRect(120, 120, 140, 140), QColor(kRed));
    doc.RefreshPageRect();

    QImage image = Canvas(64, 64, QColor(kGrey));
    {
        QPainter painter(&image);
        // Image pixel (0, 0) now shows page point (100, 100). The red object at 120 to 140
        // therefore appears at 20 to 40, which is where (25, 25) is tested.
        painter.translate(-100, -100); // scrolled to (100, 100)
        doc.DrawObjects(painter, nullptr);
    }
    EXPECT_EQ(image.pixel(0, 0), kGreen);
    EXPECT_EQ(image.pixel(63, 63), kGreen);
    EXPECT_EQ(image.pixel(25, 25), kRed);
    EXPECT_EQ(red.draws, 1);
    // Only a 64 x 64 part could be shown, but the rest of the page does not stay pending.
    EXPECT_TRUE(doc.GetUpdateRect().IsRectEmpty()) << "everything pending is done";
}

// ---- Background ----

TEST(FolioDocBackground, ColourAndPicture)
{
    CFolioDoc doc;
    doc.SetPageSize(700, 800);
    // The picture's own rectangle differs from the page, so the position check below shows that
    // only the image is taken over and not the place.
    CGraphicObject picture(CRect(5, 5, 6, 6));
    QImage pixels(10, 4, QImage::Format_RGB32);
    pixels.fill(QColor(10, 20, 30));
    ASSERT_EQ(picture.SetFromBitmap(pixels), CGraphicObject::kSuccess);

    doc.ClearUpdateRect();
    doc.SetBackgroundImage(&picture);
    // The reference stays in use through all the changes that follow, so pictures and colours have
    // to be set on the existing background object instead of a new one.
    const CBackgroundObject& background = doc.GetBackground();
    EXPECT_TRUE(background.HasImage());
    EXPECT_EQ(background.GetNaturalSize(), CSize(10, 4));
    EXPECT_EQ(background.GetPosition(), CRect(0, 0, 700, 800)) << "the page, not the picture";
    EXPECT_TRUE(picture.HasImage()) << "the source keeps its picture";
    EXPECT_EQ(doc.GetUpdateRect(), CRect(0, 0, 700, 800));

    // Setting a colour drops the picture, so the background shows either one or the other.
    doc.SetBackgroundColor(RGB(1, 2, 3));
    EXPECT_FALSE(background.HasImage());
    EXPECT_EQ(doc.GetBackgroundColor(), RGB(1, 2, 3));

    doc.SetBackgroundImage(&picture);
    // Null removes the picture and resets the colour to white. The colour set before the picture
    // does not come back.
    doc.SetBackgroundImage(nullptr);
    EXPECT_FALSE(background.HasImage());
    EXPECT_EQ(doc.GetBackgroundColor(), RGB(255, 255, 255));
}

// ---- Copies and page templates ----

TEST(FolioDocCopies, CloneNamingAndIndependentObjects)
{
    CFakeSite site;
    CFolioDoc doc;
    doc.SetWebSiteDoc(&site);
    CFolioObj& object = Add<CFolioObj>(doc, CFolioDoc::kTop, CRect(10, 10, 40, 40));
    auto link = std::make_unique<CHyperLink>();
    link->SetURL(QStringLiteral("http://example.com/"));
    object.SetLink(std::move(link));
    Add<CDrawRect>(doc, CFolioDoc::kTop, CRect(50, 50, 90, 70));
    doc.SetHeadHTML(QStringLiteral("<META>"));
    // The archive of the source is kept so that any side effect of cloning, including a change to
    // an object, shows as a difference in bytes.
    const QByteArray before = Store(doc);

    // With false the copy gets a new name with the same prefix, with true it keeps the source's
    // name. In both cases the object names are left to match the source.
    std::unique_ptr<CFolioDoc> copy = doc.Clone(false);
    EXPECT_NE(copy->GetPageName(), doc.GetPageName());
    EXPECT_TRUE(copy->GetPageName().startsWith(doc.GetPageName().left(6)));
    EXPECT_EQ(copy->GetSite(), nullptr);
    EXPECT_EQ(copy->GetHeadHTML(), QStringLiteral("<META>"));
    EXPECT_EQ(doc.Clone(true)->GetPageName(), doc.GetPageName());
    EXPECT_EQ(Store(doc), before) << "the source is unchanged";

    ASSERT_EQ(copy->GetObjectList().size(), 2u);
    EXPECT_EQ(Names(*copy), Names(doc));
    CFolioObj& copied = *copy->GetObjectList()[0];
    EXPECT_NE(&copied, &object);
    EXPECT_EQ(copied.GetDocument(), copy.get());
    ASSERT_NE(copied.GetLink(), nullptr);
    // The link is copied as well and bound to the new page. A shared one would dangle once the
    // source's objects are deleted.
    EXPECT_NE(copied.GetLink(), object.GetLink());
    EXPECT_EQ(copied.GetLink()->GetDocument(), copy.get());
    // The copy keeps the derived class of each object; copying through the base class would lose
    // it.
    EXPECT_NE(dynamic_cast<CDrawRect*>(copy->GetObjectList()[1].get()), nullptr);
    EXPECT_EQ(copy->GetBackground().GetDocument(), copy.get());
    EXPECT_NE(&copy->GetBackground(), &doc.GetBackground());

    copied.MoveTo(CRect(200, 200, 230, 230));
    EXPECT_EQ(object.GetPosition(), CRect(10, 10, 40, 40));
    // From here on the reference to the source object is invalid, and only the copy's objects are
    // examined.
    doc.DeleteAllObjects();
    EXPECT_EQ(copy->GetObjectList().size(), 2u);
    EXPECT_EQ(copied.GetPosition(), CRect(200, 200, 230, 230));
}

TEST(FolioDocCopies, PageTemplateRoundTrip)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Home.pgv"));

    CFolioDoc doc;
    // Angle brackets and parentheses are removed from the title as it is set, so the stored and
    // reloaded title is already the shortened one.
    doc.SetPageTitle(QStringLiteral("My <Page> (one)"));
    EXPECT_EQ(doc.GetTitleText(), QStringLiteral("My Page one"));
    EXPECT_TRUE(doc.IsModified());
    doc.SetBodyTagHTML(QStringLiteral("onLoad=\"x()\""));
    doc.SetBackgroundColor(RGB(0xCC, 0xFF, 0));
    Add<CDrawRect>(doc, CFolioDoc::kTop, CRect(20, 30, 120, 80));
    CGraphicObject& picture = Add<CGraphicObject>(doc, CFolioDoc::kTop, CRect(200, 200, 201, 201));
    QImage pixels(6, 5, QImage::Format_RGB32);
    // Each pixel gets its own colour, with components no higher than 200, so swapped rows, columns
    // or colour channels would change the image.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            pixels.setPixel(x, y, qRgb(40 * x, 50 * y, 200));
    ASSERT_EQ(picture.SetFromBitmap(pixels), CGraphicObject::kSuccess);

    doc.SaveToFile(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    file.close();
    // The template file is the bare page archive, with nothing before or after it.
    EXPECT_EQ(saved, Store(doc));

    CFolioDoc loaded;
    ASSERT_TRUE(loaded.LoadFromFile(path));
    EXPECT_EQ(loaded.GetPageName(), doc.GetPageName());
    EXPECT_EQ(loaded.GetTitleText(), QStringLiteral("My Page one"));
    EXPECT_EQ(loaded.GetBodyTagHTML(), QStringLiteral("onLoad=\"x()\""));
    ASSERT_EQ(loaded.GetObjectList().size(), 2u);
    const auto* reread = dynamic_cast<const CGraphicObject*>(loaded.GetObjectList()[1].get());
    ASSERT_NE(reread, nullptr);
    EXPECT_TRUE(reread->IsSameImage(&picture));

    const QString again = dir.filePath(QStringLiteral("Again.pgv"));
    loaded.SaveToFile(again);
    QFile second(again);
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    // Writing the loaded page gives identical bytes, so nothing is lost or added between reading
    // and saving.
    EXPECT_EQ(second.readAll(), saved);

    // Saving over a file replaces it whole.
    loaded.DeleteAllObjects();
    // The new content is shorter than what the file held, so the file must not be merely
    // overwritten from the start.
    loaded.SaveToFile(path);
    CFolioDoc empty;
    ASSERT_TRUE(empty.LoadFromFile(path));
    EXPECT_TRUE(empty.GetObjectList().empty());
    // The two files are Home.pgv, saved twice, and Again.pgv.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) << "no temporary file is left";
}

TEST(FolioDocCopies, PageTemplateFailures)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CFolioDoc doc;
    Add<CFolioObj>(doc, CFolioDoc::kTop, CRect(1, 1, 5, 5));
    // A file that is not there is reported by the return value, while one that cannot be read as a
    // page throws. Callers have to handle both.
    EXPECT_FALSE(doc.LoadFromFile(dir.filePath(QStringLiteral("missing.pgv"))));
    EXPECT_EQ(doc.GetObjectList().size(), 1u);

    const QString damaged = dir.filePath(QStringLiteral("damaged.pgv"));
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Sixty bytes end in the middle of the page margins, so the version, the name and the
        // title have already been read when the data runs out.
        file.write(PageArchive(36, PageFields()).left(60));
    }
    EXPECT_THROW(doc.LoadFromFile(damaged), CArchiveException);
    EXPECT_EQ(doc.GetObjectList().size(), 1u) << "a failed read leaves the page";

    // The parent folder does not exist and saving does not create it, so the failure comes out as
    // a file exception.
    EXPECT_THROW(doc.SaveToFile(dir.filePath(QStringLiteral("no/such/folder/page.pgv"))), CFileException);
}

// ---- The site and the lifetime ----

TEST(FolioDocSite, ModifiedStateAndSettingsComeFromTheSite)
{
    CFolioDoc doc;
    doc.SetModifiedFlag(true);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(doc.IsPageModified());
    // The page's own flag is cleared before a site is attached, so the later modified states can
    // come only from the site.
    doc.SetModifiedFlag(false);
    EXPECT_FALSE(doc.SiteBuildsHTML32());
    EXPECT_FALSE(doc.SiteUsesPNG());

    CFakeSite site;
    doc.SetWebSiteDoc(&site);
    EXPECT_EQ(doc.GetLinkSite(), &site);
    // This is asked before the map is indexed below, because indexing creates a missing entry with
    // the value false.
    EXPECT_TRUE(doc.IsPageModified()) << "a page the site does not hold counts as modified";
    doc.SetModifiedFlag(false);
    EXPECT_FALSE(site.modified[&doc]);
    EXPECT_FALSE(doc.IsPageModified());
    doc.SetModifiedFlag(true);
    EXPECT_TRUE(site.modified[&doc]);
    // The mark went to the site's entry, and the page's own flag stays clear. Only IsPageModified
    // gives the right answer both with and without a site.
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(doc.IsPageModified());
    EXPECT_TRUE(doc.SiteBuildsHTML32());
    EXPECT_FALSE(doc.SiteBuildsHTML40());
    EXPECT_TRUE(doc.SiteUsesPNG());
    EXPECT_TRUE(doc.SiteSuppressesScriptErrors());

    // Links ask the site for page file names through the page.
    CHyperLink link;
    link.SetDocument(&doc);
    link.SetPage(QStringLiteral("PGVDOCOTHER"));
    // The request goes from the link to its page and on to the site. The _40 ending shows that the
    // HTML 4 mode arrives there as something other than 0.
    EXPECT_EQ(link.ResolveHref(CHyperLink::kHtml40), QStringLiteral("PGVDOCOTHER_40.htm"));
}

TEST(FolioDocSite, ClosingAsksTheSiteUnlessBypassed)
{
    CFakeSite site;
    CFolioDoc doc;
    CRecordingView view;
    doc.AddView(&view);
    doc.SetWebSiteDoc(&site);
    Add<CFolioObj>(doc, CFolioDoc::kTop, CRect(1, 1, 5, 5));

    // A refusal by the site stops the closing before anything has happened: no view is told and
    // the objects remain.
    EXPECT_FALSE(doc.OnCloseDocument());
    EXPECT_EQ(site.closeRequests, 1);
    EXPECT_EQ(view.closings, 0);
    EXPECT_EQ(doc.GetObjectList().size(), 1u);

    site.allowClose = true;
    // Once the site agrees, the view is told exactly once and the contents are deleted.
    EXPECT_TRUE(doc.OnCloseDocument());
    EXPECT_EQ(view.closings, 1);
    EXPECT_TRUE(doc.GetObjectList().empty());

    CFolioDoc wizardPage;
    wizardPage.SetModifiedFlag(true);
    // This way of closing asks no site for permission, and it also clears the modified flag.
    wizardPage.CloseWithoutSite();
    EXPECT_FALSE(wizardPage.IsModified());
}

TEST(FolioDocLifetime, UndoHistoryIsMadeBoundAndGoesFirst)
{
    struct Log {
        int made = 0;
        int deleted = 0;
        std::vector<CFolioDoc*> bound;
        std::vector<std::size_t> objectsAtDeletion;
    } log;
    class CRecordingUndo : public IUndoManager {
      public:
        explicit CRecordingUndo(Log& log) : m_log(log) { ++m_log.made; }
        ~CRecordingUndo() override
        {
            ++m_log.deleted;
            // The destructor looks at the page's object list, so the count shows whether the
            // history went before the objects. Deleted too late, it would record 0 instead of the
            // real number.
            m_log.objectsAtDeletion.push_back(m_doc ? m_doc->GetObjectList().size() : 0);
        }
        void SetDocument(CFolioDoc* doc) override
        {
            m_doc = doc;
            m_log.bound.push_back(doc);
        }
        CFolioDoc* GetDocument() const override { return m_doc; }

      private:
        Log& m_log;
        CFolioDoc* m_doc = nullptr;
    };
    page_services::InstallUndoManagerFactory(
        [&log]() -> std::unique_ptr<IUndoManager> { return std::make_unique<CRecordingUndo>(log); });
    {
        CFolioDoc doc;
        // The difference is checked and not the totals, so a page may replace its manager during
        // construction as long as exactly one is left.
        EXPECT_EQ(log.deleted + 1, log.made) << "one history lives";
        EXPECT_EQ(log.bound.back(), &doc);
        Add<CFolioObj>(doc, CFolioDoc::kTop, CRect(1, 1, 5, 5));
        Add<CFolioObj>(doc, CFolioDoc::kTop, CRect(1, 1, 5, 5));

        const int made = log.made;
        doc.ResetUndoManager();
        EXPECT_EQ(log.made, made + 1);
        EXPECT_EQ(log.deleted + 1, log.made);
        // Resetting the history leaves the objects alone, so both were still there when the old
        // manager was destroyed.
        EXPECT_EQ(log.objectsAtDeletion.back(), 2u);
        EXPECT_EQ(doc.GetUndoManager()->GetDocument(), &doc);

        // Contents go after their history.
        doc.DeleteContents();
        // The history saw both objects as it was destroyed. With the reverse order it could have
        // held pointers to objects already deleted.
        EXPECT_EQ(log.objectsAtDeletion.back(), 2u);
        EXPECT_TRUE(doc.GetObjectList().empty());
        // One object is added again so that the destruction of the page leaves a count of 1, which
        // differs from the 2 recorded before.
        Add<CFolioObj>(doc, CFolioDoc::kTop, CRect(1, 1, 5, 5));
    }
    EXPECT_EQ(log.made, log.deleted);
    EXPECT_EQ(log.objectsAtDeletion.back(), 1u) << "the page's objects outlive its history";
    // The factory refers to the log of this test, so it is withdrawn before the log is destroyed.
    page_services::InstallUndoManagerFactory({});
}

TEST(FolioDocLifetime, NewDocumentResetsEverythingButTheName)
{
    CFolioDoc doc;
    const QString name = doc.GetPageName();
    const CBackgroundObject* background = &doc.GetBackground();
    // The page is first moved away from its defaults in size, contents, colour and flags, so that
    // each check after the reset has something to detect.
    Add<CFolioObj>(doc, CFolioDoc::kTop, CRect(0, 0, 2000, 2000));
    doc.RecalcPageSize(nullptr, nullptr);
    doc.SetHeadHTML(QStringLiteral("x"));
    doc.SetLinkColor(CHTMLColor(RGB(1, 1, 1)));
    doc.SetCollectionFlag(1);
    doc.SetModifiedFlag(true);

    EXPECT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.GetPageName(), name);
    // The background is reset in place, so pointers to it stay valid across a new document.
    EXPECT_EQ(&doc.GetBackground(), background);
    EXPECT_TRUE(doc.GetObjectList().empty());
    EXPECT_EQ(doc.GetPageSize(), CSize(576, 720));
    EXPECT_EQ(doc.GetHeadHTML(), QString());
    EXPECT_EQ(doc.GetLinkColor().GetColor(), RGB(255, 0, 0));
    EXPECT_EQ(doc.GetCollectionFlag(), 0);
    EXPECT_FALSE(doc.IsModified());
    // Deleting the objects and shrinking the page could leave areas pending, so the update
    // rectangle has to be emptied after those steps.
    EXPECT_TRUE(doc.GetUpdateRect().IsRectEmpty());
}
