// Reads strings, counts and objects of two small registered classes from arbitrary bytes.
// Every outcome must be a value or a CException; never a crash or an unbounded allocation.
#include "platform/Archive.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// A record with the usual parts of a stored page object: a name, a rectangle, an optional
// sub-object and a counted list of objects.
class CFuzzItem : public CObject {
    DECLARE_SERIAL(CFuzzItem)
  public:
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << name << position;
            ar.WriteOptional(extra.get());
            ar.WriteCount(static_cast<DWORD>(children.size()));
            for (auto& child : children)
                ar.WriteObject(child.get());
            return;
        }
        ar >> name >> position;
        ar.ReadOptionalReplace(extra);
        const DWORD count = ar.ReadCount(2); // every element has at least a tag
        for (DWORD i = 0; i < count; ++i)
            children.push_back(ar.ReadObject<CObject>());
    }
    QString name;
    CRect position;
    std::unique_ptr<CFuzzItem> extra;
    std::vector<std::unique_ptr<CObject>> children;
};
IMPLEMENT_SERIAL(CFuzzItem, CObject)

class CFuzzLeaf : public CFuzzItem {
    DECLARE_SERIAL(CFuzzLeaf)
  public:
    void Serialize(CArchive& ar) override
    {
        CFuzzItem::Serialize(ar);
        if (ar.IsStoring())
            ar << flag << value;
        else
            ar >> flag >> value;
    }
    bool flag = false;
    double value = 0;
};
IMPLEMENT_SERIAL(CFuzzLeaf, CFuzzItem)

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes =
        size ? QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)) : QByteArray();
    CArchive ar(CArchive::load, bytes);
    try {
        // The first byte chooses what to read next, over and over, until the data ends.
        while (!ar.AtEnd()) {
            BYTE op = 0;
            ar >> op;
            switch (op % 5) {
            case 0: {
                QString s;
                ar >> s;
                break;
            }
            case 1:
                (void)ar.ReadCount(op & 0x80 ? 4 : 0);
                break;
            case 2:
                (void)ar.ReadObject<CFuzzItem>();
                break;
            case 3:
                (void)ar.ReadObject(nullptr);
                break;
            default: {
                CRect r;
                bool b = false;
                ar >> r >> b;
                break;
            }
            }
        }
    } catch (const CException&) {
    }
    return 0;
}
