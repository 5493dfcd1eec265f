/*
 * Shows named lists of sound files and turns a chosen row back into a file. Populate fills the
 * base class's vector of lists, and the index in that vector is the item number the gallery uses
 * for every later call. Drawing, comparing and text queries resolve their (list, entry) pair
 * through GetList and GetEntry, which answer nullptr for a pair that is not there, so callers get
 * an empty result. Dragging and playing both rebuild the path through GetSoundPath when they need
 * it; the bytes of a sound are read only at the moment it is played.
 */
#include "gallery/SoundContents.h"

#include "common/FileUtils.h"
#include "common/UserPreferences.h"
#include "documents/SiteServices.h"
#include "editor/TransferData.h"
#include "gallery/ListDrawInfo.h"
#include "objects/EditorServices.h"
#include "objects/SoundServices.h"
#include "platform/StringTable.h"

#include <QFile>
#include <QPainter>
#include <algorithm>
#include <optional>
#include <sys/stat.h>

namespace {

constexpr UINT kSoundFolderString = 120;
constexpr UINT kSoundTipString = 1008;

QString SoundFolder()
{
    return GetProgramPath(CPathPart(kSoundFolderString));
}

// The whole file when it is a regular file that could be read; a FIFO or device would
// block the reader.
std::optional<QByteArray> ReadRegularFile(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    // readAll returns whatever it got before a failure, so the error state is what keeps a
    // half-read sound from being returned as whole.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

} // namespace

// ---- CSoundListContents ----

CSoundListContents::~CSoundListContents() = default;

CLinkList* CSoundListContents::GetList(int item) const
{
    if (item < 0 || item >= static_cast<int>(m_lists.size()))
        return nullptr;
    // The list stays owned by m_lists: the pointer dies with the next Clear or Populate.
    return m_lists[static_cast<std::size_t>(item)].get();
}

CLinkListEntry* CSoundListContents::GetEntry(int item, int entry) const
{
    const CLinkList* list = GetList(item);
    return list ? list->GetEntry(entry) : nullptr;
}

void CSoundListContents::DrawItem(QPainter& painter, const CRect& rect, int item, int,
                                  const ListDrawInfo* info)
{
    if (!info || !info->fonts)
        return;
    // info->value carries the entry's index within the list; the item number alone names only the
    // list.
    const CLinkListEntry* entry = GetEntry(item, info->value);
    if (!entry)
        return;
    const int kind = links::EntryKind(entry->Flags());
    const ListFont& font = info->fonts[kind == 1   ? kListFontBold
                                       : kind == 2 ? kListFontItalic
                                                   : kListFontRegular];
    painter.save();
    painter.setFont(font.font);
    // Intersecting keeps the clip the caller may already have set; restore brings it back.
    painter.setClipRect(rect.ToQRect(), Qt::IntersectClip);
    // The text starts 2 pixels in: a row at left 10, 100 wide, gives text at 12, 98 wide. A row
    // narrower than 2 gives width 0, not a negative one.
    const QRect text(rect.left + 2, rect.top + font.offset, std::max(0, rect.Width() - 2), rect.Height());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, entry->GetText());
    painter.restore();
}

int CSoundListContents::CompareItems(int item, int entry1, int entry2)
{
    const CLinkListEntry* a = GetEntry(item, entry1);
    const CLinkListEntry* b = GetEntry(item, entry2);
    if (!a || !b)
        return 0;
    return links::CompareByLevelAndText(*a, *b);
}

QString CSoundListContents::GetListName(int item)
{
    const CLinkList* list = GetList(item);
    return list ? list->GetDisplayName() : QString();
}

QString CSoundListContents::GetEntryText(int item, int entry)
{
    const CLinkListEntry* found = GetEntry(item, entry);
    return found ? found->GetText() : QString();
}

int CSoundListContents::GetEntryCount(int item)
{
    const CLinkList* list = GetList(item);
    return list ? list->GetCount() : 0;
}

void CSoundListContents::Clear()
{
    m_lists.clear();
    m_nScroll = 0;
}

void CSoundListContents::Show()
{
    if (CContentsSite* site = GetSite())
        site->RefreshPanes();
}

// ---- CSoundContents ----

QString CSoundContents::GetSoundPath(int item, int entry) const
{
    const CLinkList* list = GetList(item);
    // The cast passes nullptr through, so a bad list, a bad entry and an entry that is not a file
    // all end at the one test below.
    const auto* file = dynamic_cast<const CLinkFolderEntry*>(list ? list->GetEntry(entry) : nullptr);
    if (!file)
        return {};
    const QString folder = SoundFolder();
    if (folder.isEmpty())
        return {};
    return JoinPath(folder, CPathPart(list->Name()), CPathPart(file->GetFileName()));
}

void CSoundContents::BeginDrag(CBrowserTab*, int item, int entry)
{
    const QString path = GetSoundPath(item, entry);
    if (path.isEmpty())
        return;
    const CFileTransferData transfer(path);
    // The copy comes before the drag service is asked for, so the clipboard gets the file even
    // when there is no drag.
    transfer.CopyToClipboard();
    if (IDragDrop* drag = services::DragDrop()) {
        CMimeDataSource source(transfer.MakeMimeData());
        drag->DoDragDrop(source, kDropEffectCopy | kDropEffectScroll);
    }
}

void CSoundContents::ActivateItem(CBrowserTab*, int item, int entry)
{
    if (!site_services::Shell().GetInterfaceSounds() || CUserPreferences::Instance().m_playSounds == 0)
        return;
    const QString path = GetSoundPath(item, entry);
    if (path.isEmpty())
        return;
    // A sound that cannot be read is not played, and nobody is told.
    if (const std::optional<QByteArray> wav = ReadRegularFile(path))
        sound_services::Output().Play(*wav, false);
}

bool CSoundContents::GetTooltip(QString& text, int, int)
{
    text = LoadString(kSoundTipString);
    return true;
}

void CSoundContents::Populate()
{
    // Clearing first makes a second Populate replace the lists instead of appending them again.
    Clear();
    for (auto& list : ListSoundFolders(SoundFolder()))
        Lists().push_back(std::move(list));
}
