/*
 * Pins down the byte format of CArchive and its behaviour on bad input. Most tests store values
 * through Store, compare the bytes with a hand-written list, and read the same bytes back through
 * a loading archive; failures go through CauseOf, which turns a thrown exception into a comparable
 * cause. The small serializable classes supply the objects, and their names appear letter by
 * letter in the expected bytes, each with its length in front. Renaming one therefore means
 * changing the byte lists too. Classes and objects are numbered in the order they are written, so
 * the order of calls in a test is part of what it expects.
 */
#include "platform/Archive.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Takes ints and narrows each to a char, so values above 0x7F and character literals can stand
// side by side in one list without casts.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

// Runs the writer on a fresh storing archive, so object and class numbering starts anew in each
// call, and hands back the bytes written.
QByteArray Store(const std::function<void(CArchive&)>& write)
{
    CArchive ar(CArchive::store);
    write(ar);
    return ar.TakeBuffer();
}

// Only a CArchiveException is caught; another exception type escapes and fails the test by itself.
// When nothing is thrown the failure is recorded here, and the returned none also differs from the
// causes the callers expect.
template <class Fn> CArchiveException::Cause CauseOf(Fn&& fn)
{
    try {
        fn();
    } catch (const CArchiveException& e) {
        return e.m_cause;
    }
    ADD_FAILURE() << "no archive exception";
    return CArchiveException::none;
}

} // namespace

// Small classes to store: a shape with a value, a circle derived from it, an unrelated
// class, and a node holding one child object.
class CArchiveTestShape : public CObject {
    DECLARE_SERIAL(CArchiveTestShape)
  public:
    CArchiveTestShape() = default;
    explicit CArchiveTestShape(DWORD v) : value(v) {}
    // One function serves both directions, so the two branches must handle the same fields in the
    // same order. The version and document are noted while storing as well as loading, which lets
    // a test see what the archive offered on either side.
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << value;
        else
            ar >> value;
        seenVersion = ar.GetVersion();
        seenDocument = ar.GetDocument();
    }
    DWORD value = 0;
    // Minus one marks an object that has not been through Serialize; neither this field nor
    // seenDocument is written to the archive.
    int seenVersion = -1;
    IArchiveDocument* seenDocument = nullptr;
};
IMPLEMENT_SERIAL(CArchiveTestShape, CObject)

class CArchiveTestCircle : public CArchiveTestShape {
    DECLARE_SERIAL(CArchiveTestCircle)
  public:
    CArchiveTestCircle() = default;
    CArchiveTestCircle(DWORD v, WORD r) : CArchiveTestShape(v), radius(r) {}
    void Serialize(CArchive& ar) override
    {
        // The base part comes first in both directions: a circle with value 9 and radius 3 is
        // stored as 09 00 00 00 03 00.
        CArchiveTestShape::Serialize(ar);
        if (ar.IsStoring())
            ar << radius;
        else
            ar >> radius;
    }
    WORD radius = 0;
};
IMPLEMENT_SERIAL(CArchiveTestCircle, CArchiveTestShape)

class CArchiveTestOther : public CObject {
    DECLARE_SERIAL(CArchiveTestOther)
  public:
    // With no data of its own, an object of this class takes up nothing but its tag.
    void Serialize(CArchive&) override {}
};
IMPLEMENT_SERIAL(CArchiveTestOther, CObject)

class CArchiveTestNode : public CObject {
    DECLARE_SERIAL(CArchiveTestNode)
  public:
    void Serialize(CArchive& ar) override
    {
        // A null child is stored as the empty tag, which ends the chain. Loading recurses:
        // ReadObject calls this function for the new node, which calls ReadObject for its child,
        // so the call depth grows with the nesting of the data.
        if (ar.IsStoring())
            ar.WriteObject(child.get());
        else
            child = ar.ReadObject<CArchiveTestNode>();
    }
    std::unique_ptr<CArchiveTestNode> child;
};
IMPLEMENT_SERIAL(CArchiveTestNode, CObject)

// An abstract base is known to derivation checks but cannot be created by name.
class CArchiveTestAbstract : public CObject {
    DECLARE_DYNAMIC(CArchiveTestAbstract)
};
IMPLEMENT_DYNAMIC(CArchiveTestAbstract, CObject)

TEST(Archive, NumbersRectanglesAndBoolsAreLittleEndian)
{
    // The values go out back to back with no type marks, so a reader must ask for the same types
    // in the same order.
    const QByteArray bytes = Store([](CArchive& ar) {
        ar << BYTE(0xAB) << WORD(0x1234) << DWORD(0x89ABCDEF) << LONG(-2) << true << false;
        ar << CRect(1, -1, 0x100, 0x7FFFFFFF) << CSize(3, 4) << CPoint(-5, 6) << 1.5;
    });
    // A bool takes four bytes like a LONG: true is 01 00 00 00. The rectangle is left, top, right,
    // bottom, so 0x100 appears as 00 01 00 00. The double 1.5 is 0x3FF8000000000000 and ends in F8
    // 3F.
    const QByteArray expected =
        Bytes({0xAB, 0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x89, 0xFE, 0xFF, 0xFF, 0xFF, 1,    0,    0,    0,
               0,    0,    0,    0,    1,    0,    0,    0,    0xFF, 0xFF, 0xFF, 0xFF, 0,    1,    0,
               0,    0xFF, 0xFF, 0xFF, 0x7F, 3,    0,    0,    0,    4,    0,    0,    0,    0xFB, 0xFF,
               0xFF, 0xFF, 6,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0xF8, 0x3F});
    // Comparing hex text instead of raw arrays makes a failure print both byte sequences in
    // readable form.
    EXPECT_EQ(bytes.toHex(' ').toStdString(), expected.toHex(' ').toStdString());

    CArchive in(CArchive::load, bytes);
    BYTE b;
    WORD w;
    DWORD d;
    LONG l;
    bool t, f;
    CRect r;
    CSize s;
    CPoint p;
    double x;
    in >> b >> w >> d >> l >> t >> f >> r >> s >> p >> x;
    EXPECT_EQ(b, 0xAB);
    EXPECT_EQ(w, 0x1234);
    EXPECT_EQ(d, 0x89ABCDEFu);
    EXPECT_EQ(l, -2);
    EXPECT_TRUE(t);
    EXPECT_FALSE(f);
    EXPECT_EQ(r, CRect(1, -1, 0x100, 0x7FFFFFFF));
    EXPECT_EQ(s, CSize(3, 4));
    EXPECT_EQ(p, CPoint(-5, 6));
    // An exact comparison is sound because 1.5 has an exact binary representation.
    EXPECT_EQ(x, 1.5);
    EXPECT_TRUE(in.AtEnd());
}

// A length up to 254 takes one byte. From 255 on, FF comes first and 16 bits follow; from 65534
// on, FF FF FF comes first and 32 bits follow. The 16-bit form must stop at 65533, because 65534
// would give FF FE FF, the mark that opens the Unicode form. The last row is 70000 = 0x11170,
// stored as 70 11 01 00.
TEST(Archive, StringLengthFormsByteForByte)
{
    struct Case {
        int length;
        QByteArray prefix;
    };
    const Case cases[] = {
        {0, Bytes({0x00})},
        {254, Bytes({0xFE})},
        {255, Bytes({0xFF, 0xFF, 0x00})},
        {65533, Bytes({0xFF, 0xFD, 0xFF})},
        {65534, Bytes({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},
        {65535, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00})},
        {70000, Bytes({0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        // Characters of the upper half of the code page are single bytes too.
        QString text;
        QByteArray body;
        for (int i = 0; i < c.length; ++i) {
            // In each run of seven characters one is the euro sign and one is an accented letter.
            // The euro's code unit is above 0xFF, so it fits one byte only if the text is
            // converted to the code page rather than cut down.
            if (i % 7 == 3) {
                text.append(QChar(0x20AC)); // euro sign, 0x80
                body.append(static_cast<char>(0x80));
            } else if (i % 7 == 5) {
                text.append(QChar(0xE9));
                body.append(static_cast<char>(0xE9));
            } else {
                text.append(QLatin1Char(static_cast<char>('a' + i % 26)));
                body.append(static_cast<char>('a' + i % 26));
            }
        }
        const QByteArray bytes = Store([&](CArchive& ar) { ar << text; });
        ASSERT_EQ(bytes.left(c.prefix.size()).toHex(' ').toStdString(), c.prefix.toHex(' ').toStdString());
        // A plain true-or-false check keeps a failure from printing up to 70000 bytes.
        EXPECT_TRUE(bytes.mid(c.prefix.size()) == body);

        // The input is built by hand, not taken from the writer, so the reader is tested on its
        // own. The extra 0x42 shows that it stops exactly behind the string.
        CArchive in(CArchive::load, c.prefix + body + Bytes({0x42}));
        QString back;
        in >> back;
        EXPECT_EQ(back, text);
        BYTE after = 0;
        in >> after;
        EXPECT_EQ(after, 0x42);
    }
}

TEST(Archive, TextOutsideTheCodePageTakesTheUnicodeForm)
{
    // The omega is not in the code page, so the whole string changes form and even the euro sign
    // is stored as the unit AC 20. The last character needs a surrogate pair, D83D DE00, which is
    // why four characters give a length of 5.
    const QString text = QStringLiteral("A\u03A9\u20AC") + QString::fromUcs4(U"\U0001F600");
    const QByteArray bytes = Store([&](CArchive& ar) { ar << text; });
    const QByteArray expected =
        Bytes({0xFF, 0xFE, 0xFF, 0x05, 0x41, 0x00, 0xA9, 0x03, 0xAC, 0x20, 0x3D, 0xD8, 0x00, 0xDE});
    EXPECT_EQ(bytes.toHex(' ').toStdString(), expected.toHex(' ').toStdString());
    CArchive in(CArchive::load, bytes);
    EXPECT_EQ(in.ReadArchivedString(), text);
    EXPECT_TRUE(in.AtEnd());

    // Longer Unicode text uses the same 16-bit and 32-bit length forms, counted in units.
    for (int length : {300, 70000}) {
        SCOPED_TRACE(length);
        const QString wide(length, QChar(0x0416));
        const QByteArray stored = Store([&](CArchive& ar) { ar << wide; });
        // After the mark FF FE FF the length follows as for single-byte text: 300 is 0x012C,
        // written FF 2C 01, and 70000 is written FF FF FF 70 11 01 00.
        const QByteArray prefix = length == 300
                                      ? Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0x2C, 0x01})
                                      : Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00});
        EXPECT_EQ(stored.left(prefix.size()).toHex(' ').toStdString(), prefix.toHex(' ').toStdString());
        // Each unit takes two bytes, so 300 units after a prefix of six bytes make 606.
        EXPECT_EQ(stored.size(), prefix.size() + 2 * length);
        CArchive back(CArchive::load, stored);
        EXPECT_EQ(back.ReadArchivedString(), wide);
    }

    // Readers take the Unicode form for code-page text too.
    CArchive plain(CArchive::load, Bytes({0xFF, 0xFE, 0xFF, 0x02, 'h', 0, 'i', 0}));
    EXPECT_EQ(plain.ReadArchivedString(), QStringLiteral("hi"));
}

TEST(Archive, ClaimedLengthsBeyondTheDataThrowAtOnce)
{
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // The first two rows claim about 4 and 8 gigabytes, so the claim has to be compared with the
    // remaining bytes before memory is reserved for it. In the second row all ten bytes are
    // header: mark, length form and length. The 16-bit row claims 0x1000 bytes and has one; the
    // odd-byte row has half of its single unit.
    const Case cases[] = {
        {"2^32-1 single bytes in ten", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c'})},
        {"2^32-1 units in ten", Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
        {"16-bit length", Bytes({0xFF, 0x00, 0x10, 'a'})},
        {"one byte short", Bytes({0x03, 'a', 'b'})},
        {"unicode odd byte", Bytes({0xFF, 0xFE, 0xFF, 0x01, 'a'})},
        {"length cut off", Bytes({0xFF, 0xFF})},
        {"nothing", QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CArchive in(CArchive::load, c.bytes);
        EXPECT_EQ(CauseOf([&] { in.ReadArchivedString(); }), CArchiveException::endOfFile);
    }
}

// The 16-bit value 0xFFFF announces a 32-bit count, so a count of exactly 0xFFFF must itself use
// the long form. 0x12345 becomes FF FF 45 23 01 00.
TEST(Archive, CountsUseSixteenBitsBelow0xFFFF)
{
    struct Case {
        DWORD count;
        QByteArray bytes;
    };
    const Case cases[] = {
        {0, Bytes({0x00, 0x00})},
        {0xFFFE, Bytes({0xFE, 0xFF})},
        {0xFFFF, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00})},
        {0x12345, Bytes({0xFF, 0xFF, 0x45, 0x23, 0x01, 0x00})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        const QByteArray bytes = Store([&](CArchive& ar) { ar.WriteCount(c.count); });
        EXPECT_EQ(bytes.toHex(' ').toStdString(), c.bytes.toHex(' ').toStdString());
        CArchive in(CArchive::load, bytes);
        // A least item size of 0 makes any count acceptable, which is needed here because no items
        // follow the count.
        EXPECT_EQ(in.ReadCount(0), c.count);
    }

    // A count is checked against what remains, at the given least size of an item.
    CArchive three(CArchive::load, Bytes({0x03, 0x00, 1, 2, 3}));
    // With no argument an item is taken to need at least one byte, so three items just fit the
    // three bytes left.
    EXPECT_EQ(three.ReadCount(), 3u);
    CArchive tooMany(CArchive::load, Bytes({0x02, 0x00, 1, 2, 3}));
    // Two items of at least two bytes need four bytes, and only three remain.
    EXPECT_EQ(CauseOf([&] { tooMany.ReadCount(2); }), CArchiveException::endOfFile);
    CArchive huge(CArchive::load, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0}));
    EXPECT_EQ(CauseOf([&] { huge.ReadCount(); }), CArchiveException::endOfFile);
}

// Classes and objects share one numbering that starts at 1. A class takes a number when its name
// is first written, and the object that follows takes the next one; a null pointer takes none.
TEST(Archive, ClassTagsOnFirstUseReuseAndNone)
{
    CArchiveTestShape a(7), b(8);
    CArchiveTestCircle c(9, 3);
    const QByteArray bytes = Store([&](CArchive& ar) {
        ar.WriteObject(&a);      // class 1, object 2
        ar.WriteObject(&b);      // object 3
        ar.WriteObject(nullptr); // none
        ar.WriteObject(&c);      // class 4, object 5
        ar.WriteObject(&c);      // a second reference: its index
    });
    // FF FF announces a new class; schema 0, the name length 17 and the name follow, then the
    // object's own data, here the value 7.
    QByteArray expected =
        Bytes({0xFF, 0xFF, 0x00, 0x00, 17, 0x00}) + "CArchiveTestShape" + Bytes({7, 0, 0, 0});
    // A class already written is named by its number with the top bit set: class 1 gives 0x8001,
    // stored as 01 80.
    expected += Bytes({0x01, 0x80, 8, 0, 0, 0});
    expected += Bytes({0x00, 0x00});
    expected += Bytes({0xFF, 0xFF, 0x00, 0x00, 18, 0x00}) + "CArchiveTestCircle" + Bytes({9, 0, 0, 0, 3, 0});
    // An object already written is stored as its bare number 5, with no data behind it.
    expected += Bytes({0x05, 0x00});
    EXPECT_EQ(bytes.toHex(' ').toStdString(), expected.toHex(' ').toStdString());

    CArchive in(CArchive::load, bytes);
    auto first = in.ReadObject<CArchiveTestShape>();
    auto second = in.ReadObject<CArchiveTestShape>();
    // A null expected class accepts an object of any class; here the tag is 0 and the result is an
    // empty pointer.
    auto none = in.ReadObject(nullptr);
    // Asking for the base class accepts a derived object, and the class named in the data decides
    // what is created, so the radius is read as well.
    auto circle = in.ReadObject<CArchiveTestShape>();
    ASSERT_TRUE(first && second && circle);
    EXPECT_EQ(first->GetRuntimeClass(), RUNTIME_CLASS(CArchiveTestShape));
    EXPECT_EQ(first->value, 7u);
    EXPECT_EQ(second->value, 8u);
    EXPECT_EQ(none, nullptr);
    ASSERT_TRUE(circle->IsKindOf(RUNTIME_CLASS(CArchiveTestCircle)));
    EXPECT_EQ(static_cast<CArchiveTestCircle&>(*circle).radius, 3);
    // Ownership cannot be shared, so a reference back to an object read before is refused.
    EXPECT_EQ(CauseOf([&] { in.ReadObject(nullptr); }), CArchiveException::badIndex);
}

TEST(Archive, IndexesFrom0x7FFFUseTheBigTag)
{
    // Class 1 and objects 2..0x7FFE fill the 16-bit range; the next class is 0x7FFF.
    std::vector<std::unique_ptr<CArchiveTestOther>> others;
    // The loop runs 32765 times, one object for each number from 2 to 0x7FFE, so the first shape's
    // class is the first index that no longer fits the 16-bit form.
    for (int i = 2; i <= 0x7FFE; ++i)
        others.push_back(std::make_unique<CArchiveTestOther>());
    CArchiveTestShape s1(1), s2(2);
    CArchive ar(CArchive::store);
    for (auto& o : others)
        ar.WriteObject(o.get());
    ar.WriteObject(&s1); // class 0x7FFF, object 0x8000
    // Taken after the first shape, so the tail below holds only the last two references.
    const qsizetype mark = ar.GetBuffer().size();
    ar.WriteObject(&s2); // class reference 0x7FFF
    ar.WriteObject(&s1); // object reference 0x8000
    const QByteArray bytes = ar.TakeBuffer();
    const QByteArray tail = bytes.mid(mark);
    // The tag 0x7FFF says that a 32-bit index follows. There the class mark moves to the top bit:
    // class 0x7FFF becomes 0x80007FFF, stored as FF 7F 00 80. The object reference has no such
    // bit, so 0x8000 is stored as 00 80 00 00.
    EXPECT_EQ(tail.toHex(' ').toStdString(),
              Bytes({0xFF, 0x7F, 0xFF, 0x7F, 0x00, 0x80, 2, 0, 0, 0, 0xFF, 0x7F, 0x00, 0x80, 0x00, 0x00})
                  .toHex(' ')
                  .toStdString());

    // The last six bytes are the reference back to the first shape, a two-byte tag and a four-byte
    // index. They are dropped because ReadObject refuses such references.
    CArchive in(CArchive::load, bytes.left(bytes.size() - 6));
    for (size_t i = 0; i < others.size(); ++i)
        ASSERT_NE(in.ReadObject<CArchiveTestOther>(), nullptr);
    EXPECT_EQ(in.ReadObject<CArchiveTestShape>()->value, 1u);
    EXPECT_EQ(in.ReadObject<CArchiveTestShape>()->value, 2u);
    EXPECT_TRUE(in.AtEnd());
}

TEST(Archive, BadObjectTagsThrowArchiveExceptions)
{
    // These bytes are valid by themselves; in the table they fail only because a class with no
    // relation to the stored one is expected.
    const QByteArray other = Store([](CArchive& ar) {
        CArchiveTestOther o;
        ar.WriteObject(&o);
    });
    struct Case {
        const char* what;
        QByteArray bytes;
        const CRuntimeClass* expected;
        CArchiveException::Cause cause;
    };
    // The name that claims 65535 letters has only 100 behind it, yet the cause is badClass, so the
    // length limit is applied before the check for remaining data. Class index 0 is bad because
    // numbering starts at 1. The big tag carries 0xFFFFFFFF, a class reference to index
    // 0x7FFFFFFF.
    const Case cases[] = {
        {"unknown class", Bytes({0xFF, 0xFF, 0, 0, 6, 0}) + "CNoSuc", nullptr, CArchiveException::badClass},
        {"class of the wrong base", other, RUNTIME_CLASS(CArchiveTestShape), CArchiveException::badClass},
        {"abstract class", Bytes({0xFF, 0xFF, 0, 0, 20, 0}) + "CArchiveTestAbstract", nullptr,
         CArchiveException::badClass},
        {"name too long", Bytes({0xFF, 0xFF, 0, 0, 0xFF, 0xFF}) + QByteArray(100, 'C'), nullptr,
         CArchiveException::badClass},
        {"schema 1", Bytes({0xFF, 0xFF, 1, 0, 17, 0}) + "CArchiveTestShape" + Bytes({1, 0, 0, 0}), nullptr,
         CArchiveException::badSchema},
        {"class never seen", Bytes({0x05, 0x80}), nullptr, CArchiveException::badIndex},
        {"class index 0", Bytes({0x00, 0x80}), nullptr, CArchiveException::badIndex},
        {"object never seen", Bytes({0x09, 0x00}), nullptr, CArchiveException::badIndex},
        {"big class tag never seen", Bytes({0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF}), nullptr,
         CArchiveException::badIndex},
        {"class name cut off", Bytes({0xFF, 0xFF, 0, 0, 17, 0}) + "CArchive", nullptr,
         CArchiveException::endOfFile},
        {"tag cut off", Bytes({0xFF}), nullptr, CArchiveException::endOfFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CArchive in(CArchive::load, c.bytes);
        EXPECT_EQ(CauseOf([&] { in.ReadObject(c.expected); }), c.cause);
    }
}

TEST(Archive, EveryTruncationThrows)
{
    CArchiveTestCircle circle(5, 6);
    const QByteArray bytes = Store([&](CArchive& ar) {
        ar << QStringLiteral("name") << CRect(1, 2, 3, 4) << QStringLiteral("\u03A9mega");
        ar.WriteCount(2);
        ar.WriteObject(&circle);
        ar.WriteObject(&circle);
    });
    // Reads in the order of the writer above. The last call always fails on complete data, since
    // it meets a reference to an object already handed out.
    auto readAll = [](CArchive& in) {
        QString name, other;
        CRect r;
        in >> name >> r >> other;
        const DWORD n = in.ReadCount();
        auto c = in.ReadObject<CArchiveTestShape>();
        EXPECT_EQ(n, 2u);
        in.ReadObject(nullptr); // the second reference
    };
    {
        CArchive full(CArchive::load, bytes);
        // Complete data gets as far as the final reference and fails there with badIndex. That
        // makes the loop below meaningful: cutting off even the last byte must change the cause to
        // endOfFile.
        EXPECT_EQ(CauseOf([&] { readAll(full); }), CArchiveException::badIndex);
    }
    for (qsizetype cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        CArchive in(CArchive::load, bytes.left(cut));
        EXPECT_EQ(CauseOf([&] { readAll(in); }), CArchiveException::endOfFile);
    }
}

TEST(Archive, DeepNestingIsRefusedNotRecursed)
{
    // A node's data is just its child's tag, so a chain is a row of tags: the first names the
    // class, the others are 0x8001, and an empty tag closes the innermost node. A depth of 3 gives
    // the class header, 01 80, 01 80, 00 00.
    auto chain = [](int depth) {
        QByteArray bytes = Bytes({0xFF, 0xFF, 0, 0, 16, 0}) + "CArchiveTestNode";
        for (int i = 1; i < depth; ++i)
            bytes += Bytes({0x01, 0x80});
        return bytes + Bytes({0, 0});
    };
    {
        // Exactly kMaxNesting levels must still load, which fixes the limit as inclusive.
        CArchive in(CArchive::load, chain(CArchive::kMaxNesting));
        auto root = in.ReadObject<CArchiveTestNode>();
        int depth = 0;
        for (const CArchiveTestNode* n = root.get(); n; n = n->child.get())
            ++depth;
        EXPECT_EQ(depth, CArchive::kMaxNesting);
    }
    // A hundred thousand levels fit in about 200 KB of data, so input size alone does not bound
    // the recursion; the archive has to count levels and stop.
    CArchive in(CArchive::load, chain(100000));
    EXPECT_EQ(CauseOf([&] { in.ReadObject(nullptr); }), CArchiveException::genericException);
}

TEST(Archive, DirectionIsEnforcedAndRawReadsAreBounded)
{
    CArchive in(CArchive::load, Bytes({1, 2, 3}));
    EXPECT_TRUE(in.IsLoading());
    // The refused write leaves the read position alone: the reads below still find all three
    // bytes.
    EXPECT_EQ(CauseOf([&] { in << DWORD(1); }), CArchiveException::readOnly);
    char buffer[8] = {};
    // Read returns how many bytes it delivered and treats a short result as normal, down to 0 at
    // the end. ReadExact and ReadBytes throw instead.
    EXPECT_EQ(in.Read(buffer, 2), 2u);
    EXPECT_EQ(in.Read(buffer, 8), 1u); // what is left
    EXPECT_EQ(buffer[0], 3);
    EXPECT_EQ(in.Read(buffer, 8), 0u);

    CArchive again(CArchive::load, Bytes({1, 2, 3}));
    EXPECT_EQ(CauseOf([&] { again.ReadExact(buffer, 4); }), CArchiveException::endOfFile);
    EXPECT_EQ(CauseOf([&] { again.ReadBytes(0xFFFFFFFFFFull); }), CArchiveException::endOfFile);
    // All three bytes are still there, so the two failed reads before this consumed nothing.
    EXPECT_EQ(again.ReadBytes(3), Bytes({1, 2, 3}));

    CArchive out(CArchive::store);
    EXPECT_TRUE(out.IsStoring());
    DWORD d = 0;
    EXPECT_EQ(CauseOf([&] { out >> d; }), CArchiveException::writeOnly);
}

TEST(Archive, OptionalSubObjectsCarryAPresenceFlag)
{
    auto shape = std::make_unique<CArchiveTestShape>(0x21);
    std::unique_ptr<CArchiveTestShape> none;
    const QByteArray bytes = Store([&](CArchive& ar) {
        ar.WriteOptional(shape.get());
        ar.WriteOptional(none.get());
    });
    // The flag is four bytes, 1 or 0, and no class tag follows it; the pointer's static type
    // decides what is read. Here that is flag 1, value 0x21 and flag 0.
    EXPECT_EQ(bytes.toHex(' ').toStdString(),
              Bytes({1, 0, 0, 0, 0x21, 0, 0, 0, 0, 0, 0, 0}).toHex(' ').toStdString());

    // Replace: an absent flag leaves no object; reuse: an absent flag keeps the old one.
    CArchive in(CArchive::load, bytes);
    std::unique_ptr<CArchiveTestShape> replaced;
    auto kept = std::make_unique<CArchiveTestShape>(5);
    in.ReadOptionalReplace(replaced);
    in.ReadOptionalReuse(kept);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->value, 0x21u);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->value, 5u);

    // The last four bytes are just the zero flag, now read with the replacing call, which drops
    // the existing object.
    CArchive again(CArchive::load, bytes.right(4));
    auto dropped = std::make_unique<CArchiveTestShape>(5);
    again.ReadOptionalReplace(dropped);
    EXPECT_EQ(dropped, nullptr);
}

TEST(Archive, CopiesReadBackAtTheCurrentVersionWithTheDocument)
{
    struct Document : IArchiveDocument {
    } document;
    CArchiveTestCircle source(11, 12);
    // The copy is made by storing the source and loading the bytes into a new object. Because the
    // version and document fields are not stored, the values checked below can only come from the
    // loading pass.
    auto copy = CloneThroughMemory(source, &document);
    EXPECT_EQ(copy->value, 11u);
    EXPECT_EQ(copy->radius, 12);
    EXPECT_EQ(copy->seenVersion, CArchive::kCurrentVersion);
    EXPECT_EQ(copy->seenDocument, &document);
    EXPECT_EQ(source.seenDocument, &document); // the storing side saw it too

    // An archive with no data still carries its document and version, and a loader can set the
    // version by hand.
    CArchive ar(CArchive::load, {}, &document);
    EXPECT_EQ(ar.GetDocumentAs<Document>(), &document);
    ar.SetVersion(20);
    EXPECT_EQ(ar.GetVersion(), 20);
}

TEST(Archive, RegistryFindsClassesByExactName)
{
    // The lookup compares names with regard to case, and a class declared without serialization is
    // not found, although its runtime class exists.
    EXPECT_EQ(CRuntimeClass::FromName("CArchiveTestCircle"), RUNTIME_CLASS(CArchiveTestCircle));
    EXPECT_EQ(CRuntimeClass::FromName("carchivetestcircle"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName("CArchiveTestAbstract"), nullptr);
    EXPECT_TRUE(RUNTIME_CLASS(CArchiveTestCircle)->IsDerivedFrom(RUNTIME_CLASS(CArchiveTestShape)));
    EXPECT_TRUE(RUNTIME_CLASS(CArchiveTestCircle)->IsDerivedFrom(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(RUNTIME_CLASS(CArchiveTestShape)->IsDerivedFrom(RUNTIME_CLASS(CArchiveTestCircle)));
    // Creation needs only the runtime class, not the C++ type, and the result reports the derived
    // class it was made from.
    auto created = RUNTIME_CLASS(CArchiveTestCircle)->CreateObject();
    ASSERT_TRUE(created);
    EXPECT_EQ(created->GetRuntimeClass(), RUNTIME_CLASS(CArchiveTestCircle));
}
