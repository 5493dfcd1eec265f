// sitetool gallery mystuff add FILE...
//     Adds the picture files to My Stuff (as its context menu's Add Files does at the end)
//     and saves it; files that are not readable pictures are reported, the rest added.
// sitetool gallery mystuff list
//     One line per item, in gallery order: index, class, content kind, remote file, remote
//     rectangle (left,top,right,bottom), picture size (WxH) and bits per pixel, separated
//     by tabs ("-" for what an item has not).
// sitetool gallery mystuff delete N
//     Removes the item at index N (from 0) and saves the gallery; the last one gone, the
//     default page comes back.
// The program folder is LATTICA_HOME (or the build tree's content); the gallery is saved
// under the per-user data folder (XDG_DATA_HOME).
#include "GalleryMyStuffCommand.h"

#include "editor/EditorShell.h"
#include "gallery/BrowserTabInfo.h"
#include "gallery/MyStuffContents.h"
#include "imaging/LeadBitmap.h"
#include "objects/GraphicObject.h"

#include <cstdio>

namespace sitetool {
namespace {

void Print(const QString& line)
{
    std::fputs((line + u'\n').toUtf8().constData(), stdout);
}

// The standard My Stuff tab.
constexpr int kMyStuffTab = 4;

// Messages go to the standard error.
class CErrorShell : public IEditorShell {
  public:
    void ReportError(const QString& message) override
    {
        ++errors;
        std::fprintf(stderr, "sitetool: %s\n", qPrintable(message.trimmed()));
    }
    QString GetSaveFileName(const QString&, const QString&) override { return {}; }
    bool AskFitOnOneSheet(bool current) override { return current; }
    bool ChooseColor(COLORREF&) override { return false; }
    int errors = 0;
};

class CShellScope {
  public:
    explicit CShellScope(IEditorShell& shell) { services::InstallEditorShell(&shell); }
    ~CShellScope() { services::InstallEditorShell(nullptr); }
    CShellScope(const CShellScope&) = delete;
    CShellScope& operator=(const CShellScope&) = delete;
};

QString Describe(int index, const CFolioObj& item)
{
    const CRect& remote = item.GetRemoteFileRect();
    QString size = QStringLiteral("-");
    QString bits = QStringLiteral("-");
    if (auto* picture = dynamic_cast<const CGraphicObject*>(&item)) {
        if (std::unique_ptr<CLeadBitmap> image = const_cast<CGraphicObject*>(picture)->GetImage())
            size = QStringLiteral("%1x%2").arg(image->Width()).arg(image->Height());
        if (picture->GetBitsPerPixel() > 0)
            bits = QString::number(picture->GetBitsPerPixel());
    }
    const QString file = item.GetRemoteFileName().isEmpty() ? QStringLiteral("-") : item.GetRemoteFileName();
    return QStringLiteral("%1\t%2\t%3\t%4\t%5,%6,%7,%8\t%9\t%10")
        .arg(index)
        .arg(QLatin1String(item.GetRuntimeClass()->m_lpszClassName))
        .arg(item.GetContentProps().GetCategory())
        .arg(file)
        .arg(remote.left)
        .arg(remote.top)
        .arg(remote.right)
        .arg(remote.bottom)
        .arg(size, bits);
}

int Usage()
{
    std::fputs("usage: sitetool gallery mystuff add FILE... | list | delete N\n", stderr);
    return 2;
}

} // namespace

bool IsMyStuffGalleryCommand(const QStringList& args)
{
    return args.size() >= 3 && args[1] == QLatin1String("gallery") && args[2] == QLatin1String("mystuff");
}

int MyStuffGalleryCommand(const QStringList& args)
{
    const QString verb = args.value(3);
    CErrorShell shell;
    const CShellScope useShell(shell);
    CBrowserTab tab{CBrowserTabInfo(kMyStuffTab)};
    CWindowlessSite site(tab);
    CMyStuffContents contents(tab.GetContentPropsInfo(), &site);
    contents.Populate();
    contents.Show();
    if (verb == QLatin1String("list") && args.size() == 4) {
        for (int i = 0; i < contents.GetItemCount(); ++i)
            Print(Describe(i, *contents.GetItemObject(i)));
        return shell.errors == 0 ? 0 : 1;
    }
    if (verb == QLatin1String("add") && args.size() > 4) {
        contents.AddFiles(-1, args.mid(4));
        return shell.errors == 0 ? 0 : 1;
    }
    if (verb == QLatin1String("delete") && args.size() == 5) {
        bool ok = false;
        const int index = args[4].toInt(&ok);
        if (!ok || contents.IsDefaultPage() || !contents.GetItemObject(index)) {
            std::fprintf(stderr, "sitetool: My Stuff has no item %s\n", qPrintable(args[4]));
            return 1;
        }
        contents.SetTargetIndex(index);
        contents.OnCommand(CMyStuffContents::kDelete, 0);
        return shell.errors == 0 ? 0 : 1;
    }
    return Usage();
}

} // namespace sitetool
