/*
 * Checks CContentProps, a style and a behaviours DWORD, through the ways it is filled and written:
 * a registry key, Set, an archive and a raw byte block. The style holds the category in its low
 * four bits and the tab properties from bit 8 up. An in-memory key stands in for the registry, so
 * missing, mistyped and short values can be fed to the loader. The last test covers the text side,
 * where a gallery line is split into a keyword and an argument. The tests share only constant
 * value names and can run in any order.
 */
#include "common/ContentProps.h"

#include "platform/Archive.h"

#include <QMap>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

class CFakeKey : public IRegistryKeyReader {
  public:
    // Returns the key itself, so that a whole key can be built in one expression inside a table
    // row.
    CFakeKey& Dword(const QString& name, DWORD value)
    {
        QByteArray bytes(4, '\0');
        // Stored little-endian whatever the machine's own byte order, as registry DWORDs are.
        qToLittleEndian<quint32>(value, bytes.data());
        m_values[name] = {RegistryValue::Dword, bytes};
        return *this;
    }
    // Type and bytes are taken as given and may disagree, which allows a Dword of only two bytes.
    CFakeKey& Raw(const QString& name, RegistryValue::Type type, QByteArray bytes)
    {
        m_values[name] = {type, std::move(bytes)};
        return *this;
    }
    std::optional<RegistryValue> QueryValue(const QString& name) const override
    {
        auto it = m_values.find(name);
        if (it == m_values.end())
            return std::nullopt;
        return *it;
    }

  private:
    QMap<QString, RegistryValue> m_values;
};

const QString kCategory = QStringLiteral("ContentCategory");
const QString kTabs = QStringLiteral("ContentTabProperties");
const QString kBehaviors = QStringLiteral("ContentBehaviors");

} // namespace

TEST(ContentProps, LoadsFromAPackItemKey)
{
    struct Case {
        const char* what;
        CFakeKey key;
        DWORD style;
        DWORD behaviors;
        bool complete;
    };
    // The values are read in the order category, tabs, behaviours, and loading stops at the first
    // one missing or malformed, keeping what came before. So "all three" gives 9 | 0x0C << 8 =
    // 0xC09, while "no tab properties" keeps style 3 but leaves the behaviours 0 although the key
    // holds 4.
    const Case cases[] = {
        {"all three", CFakeKey().Dword(kCategory, 9).Dword(kTabs, 0x0C).Dword(kBehaviors, 5), 0xC09, 5, true},
        {"category above 15 keeps bits 4-7",
         CFakeKey().Dword(kCategory, 0x13).Dword(kTabs, 0).Dword(kBehaviors, 0), 0x13, 0, true},
        {"no tab properties", CFakeKey().Dword(kCategory, 3).Dword(kBehaviors, 4), 3, 0, false},
        {"no behaviours", CFakeKey().Dword(kCategory, 1).Dword(kTabs, 0x0C), 0xC01, 0, false},
        {"category as a string", CFakeKey().Raw(kCategory, RegistryValue::String, "3").Dword(kTabs, 1), 0, 0,
         false},
        {"category of two bytes", CFakeKey().Raw(kCategory, RegistryValue::Dword, QByteArray(2, '\1')), 0, 0,
         false},
        {"tabs as binary",
         CFakeKey().Dword(kCategory, 2).Raw(kTabs, RegistryValue::Binary, QByteArray(4, '\1')), 2, 0, false},
        {"empty key", CFakeKey(), 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CContentProps props;
        EXPECT_EQ(props.LoadFromRegistry(c.key), c.complete);
        EXPECT_EQ(props.GetStyle(), c.style);
        EXPECT_EQ(props.GetBehaviors(), c.behaviors);
    }

    CContentProps odd;
    // 0x13 is 0x10 + 3: the style keeps the upper bit, but kind and category look only at the low
    // four bits.
    odd.LoadFromRegistry(CFakeKey().Dword(kCategory, 0x13).Dword(kTabs, 0).Dword(kBehaviors, 0));
    EXPECT_TRUE(odd.IsKind(3));
    EXPECT_EQ(odd.GetCategory(), 3);

    CContentProps listBox;
    listBox.LoadFromRegistry(CFakeKey().Dword(kCategory, 9).Dword(kTabs, 0x0C).Dword(kBehaviors, 0));
    EXPECT_TRUE(listBox.IsKind(kContentListBox));
    EXPECT_TRUE(listBox.HasTabProperty(CContentProps::kTabParentFolderPane));
    EXPECT_TRUE(listBox.HasTabProperty(CContentProps::kTabHueButtons));
    EXPECT_FALSE(listBox.HasTabProperty(CContentProps::kTabStandard));
}

TEST(ContentProps, TestsKindsBehavioursAndTabBits)
{
    CContentProps props;
    EXPECT_EQ(props, CContentProps(0, 0));
    EXPECT_TRUE(props.IsKind(kContentPlain));
    EXPECT_FALSE(props.HasTabProperties());
    // In 0x8000F1A5 the low four bits give category 5, and bits 8-14 hold 0x71, so 0x100 is set.
    // Bit 15 is set too but lies outside the tab range.
    EXPECT_TRUE(props.Set(0x8000F1A5, 0x4));
    EXPECT_EQ(props.GetCategory(), 5);
    EXPECT_TRUE(props.IsSameKind(CContentProps(0x15, 0)));
    EXPECT_FALSE(props.IsSameKind(CContentProps(0x16, 0)));
    EXPECT_TRUE(props.HasBehavior(CContentProps::kBehaviorColorSwatches));
    EXPECT_FALSE(props.HasBehavior(CContentProps::kBehaviorTransparentWhite));
    // Only bits 8-14 count as tab properties.
    EXPECT_TRUE(props.HasTabProperties());
    EXPECT_TRUE(props.HasTabProperty(0x100));
    EXPECT_FALSE(props.HasTabProperty(0x8000));
    // 0x80F5 has bits set on both sides of the range, but bits 8-14 are all zero.
    EXPECT_FALSE(CContentProps(0x80F5, 0).HasTabProperties());
}

TEST(ContentProps, ArchiveAndTransferForms)
{
    CContentProps props(5 | (0x300 << 0), 1);
    CArchive out(CArchive::store);
    props.Serialize(out);
    // Three little-endian DWORDs: the version 1, the style 0x305 and the behaviours 1.
    EXPECT_EQ(out.GetBuffer().toHex(' ').toStdString(), "01 00 00 00 05 03 00 00 01 00 00 00");

    // The version word is read and ignored.
    QByteArray bytes = out.TakeBuffer();
    bytes[0] = 7;
    CArchive in(CArchive::load, bytes);
    CContentProps loaded;
    loaded.Serialize(in);
    EXPECT_EQ(loaded, props);
    // One byte short of the twelve, so the read of the last DWORD fails.
    CArchive cut(CArchive::load, bytes.left(11));
    EXPECT_THROW(loaded.Serialize(cut), CArchiveException);

    // The ninth byte is a guard: it must still be 0xEE after the eight-byte record is written.
    // This form has no version word, unlike the archive's twelve bytes.
    BYTE block[9] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(CContentProps::GetSize(), 8);
    EXPECT_EQ(CContentProps(0x11223344, 0x55667788).WriteTo(block), 8);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(block), 9).toHex(' ').toStdString(),
              "44 33 22 11 88 77 66 55 ee");
    CContentProps back;
    EXPECT_EQ(back.ReadFrom(block), 8);
    EXPECT_EQ(back, CContentProps(0x11223344, 0x55667788));
    // A block too short for the record is refused and changes nothing.
    EXPECT_EQ(back.ReadFrom(std::span<const BYTE>(block, 7)), 0);
    EXPECT_EQ(CContentProps().WriteTo(std::span<BYTE>(block, 7)), 0);
    EXPECT_EQ(back, CContentProps(0x11223344, 0x55667788));
}

TEST(ContentProps, GalleryKeywordGrammar)
{
    struct Case {
        const char* text;
        const char* keyword;
        const char* argument;
        bool formatKey;
    };
    // Leading blanks are skipped, the keyword runs to the next blank, and the rest is trimmed but
    // keeps its inner spaces. Both parts come back in upper case. A format key must match as a
    // whole: "RGB?x" becomes the keyword "RGB?X" and is none.
    const Case cases[] = {
        {"  rgb?   flat ", "RGB?", "FLAT", true},
        {"Page templates/Home Page.pg", "PAGE", "TEMPLATES/HOME PAGE.PG", false},
        {"RGB", "RGB", "", false},
        {"gra_ Alphabets\\Wood", "GRA_", "ALPHABETS\\WOOD", true},
        {"FNT_", "FNT_", "", true},
        {"fnt_ \t Arial,12", "FNT_", "ARIAL,12", true},
        {"", "", "", false},
        {"   ", "", "", false},
        {"RGB?x", "RGB?X", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const GalleryKeyword k = ParseGalleryKeyword(QString::fromLatin1(c.text));
        EXPECT_EQ(k.keyword.toStdString(), c.keyword);
        EXPECT_EQ(k.argument.toStdString(), c.argument);
        EXPECT_EQ(k.IsEmpty(), *c.keyword == '\0');
        EXPECT_EQ(IsFormatKey(k.keyword), c.formatKey);
    }
    EXPECT_TRUE(IsSubGalleryLink(QStringLiteral("path Frames.pg")));
    EXPECT_TRUE(IsSubGalleryLink(QStringLiteral("PATH Frames.pg")));
    EXPECT_FALSE(IsSubGalleryLink(QStringLiteral("PATHFrames.pg")));
    // Unlike ParseGalleryKeyword, the link test does not skip leading blanks: the word must stand
    // at the very start, with a space after it.
    EXPECT_FALSE(IsSubGalleryLink(QStringLiteral(" PATH Frames.pg")));
}
