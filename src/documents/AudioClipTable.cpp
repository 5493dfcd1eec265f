/*
 * Turns the sounds of a page into clip files and writes the HTML that plays them. Build gathers
 * the sounding objects into groups of equal sounds, numbers the groups, and converts the first
 * sound of each into an AU file with a WAV copy. The number left in each sound joins the two
 * halves: WriteApplet walks the page again and uses it to find the sound's clip. Build therefore
 * has to run before WriteScript and WriteApplet, and both walks must choose objects by the same
 * rules.
 */
#include "documents/AudioClipTable.h"

#include "common/FileUtils.h"
#include "documents/FolioDoc.h"
#include "objects/BackgroundObject.h"
#include "objects/FolioObj.h"
#include "objects/HTMLWriter.h"
#include "objects/LinkMap.h"
#include "objects/SoundObject.h"
#include "platform/Exceptions.h"
#include "platform/Paths.h"
#include "platform/StringTable.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <new>
#include <optional>

namespace {

constexpr UINT kIdsResource = 250;
constexpr UINT kIdsPlayerFolder = 258;
constexpr UINT kIdsPlayerScript = 260;
constexpr UINT kIdsAudioMemory = 282;
constexpr UINT kIdsAudioFiles = 283;
constexpr UINT kIdsAudioFailed = 284;
constexpr UINT kIdsJavaNotice = 61446;

// The background's generated name holds this; its sound alone needs no player script.
const QLatin1String kBackgroundMark("BKGOBJ");

// Low byte first, as WAV files need; bytes above the given count are dropped. The value 18 in 4
// bytes gives 12 00 00 00.
void AppendLE(QByteArray& out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Writes the bytes as the file, whole or not at all.
void WriteWholeFile(const QString& path, const QByteArray& bytes)
{
    paths::CAtomicFile file(path);
    file.Write(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    file.Commit();
}

} // namespace

// Checks the big-endian AU header, then puts a 58-byte little-endian WAV header before the
// unchanged samples. Each refusal returns an empty array, which MakeClip turns into a file error.
QByteArray UlawWavFromAu(const QByteArray& au)
{
    constexpr quint32 kMagic = 0x2e736e64; // ".snd"
    constexpr quint32 kUlaw = 1;
    // The six header words read below end at byte 24.
    if (au.size() < 24)
        return {};
    const auto word = [&au](int at) { return qFromBigEndian<quint32>(au.constData() + at); };
    // The words are, in order: magic, data offset, data size, encoding, rate and channels. The
    // offset may exceed 24 when the header carries a text note.
    const quint32 offset = word(4);
    if (word(0) != kMagic || word(12) != kUlaw || offset < 24 || offset > static_cast<quint32>(au.size()))
        return {};
    const quint32 rate = word(16);
    const quint32 channels = word(20);
    // The limits also keep rate * channels within 32 bits: at most 192000 * 8 = 1536000.
    if (rate == 0 || rate > 192000 || channels == 0 || channels > 8)
        return {};
    // The size field may say "unknown" (all ones) or more than the file holds.
    const quint32 available = static_cast<quint32>(au.size()) - offset;
    // In a file of 8024 bytes with offset 24, a size field of all ones gives 8000, the bytes
    // really there.
    const quint32 length = std::min(word(8), available);

    QByteArray wav;
    wav.reserve(static_cast<qsizetype>(length) + 58);
    wav.append("RIFF");
    // The RIFF size leaves out its own 8 bytes: 4 for "WAVE", 26 for the fmt chunk, 12 for fact
    // and 8 for the data header make 50, plus the samples and a pad byte when their count is odd.
    AppendLE(wav, 50 + length + (length & 1), 4);
    wav.append("WAVEfmt ");
    AppendLE(wav, 18, 4);
    AppendLE(wav, 7, 2); // u-law
    AppendLE(wav, channels, 2);
    AppendLE(wav, rate, 4);
    // At one byte per sample the bytes per second are rate * channels, and one frame takes as many
    // bytes as there are channels.
    AppendLE(wav, rate * channels, 4);
    AppendLE(wav, channels, 2);
    AppendLE(wav, 8, 2);
    AppendLE(wav, 0, 2);
    wav.append("fact");
    AppendLE(wav, 4, 4);
    // Samples per channel: 8000 bytes in two channels are 4000.
    AppendLE(wav, length / channels, 4);
    wav.append("data");
    AppendLE(wav, length, 4);
    wav.append(au.constData() + offset, static_cast<qsizetype>(length));
    // RIFF chunks start at even offsets, so an odd length gets a zero byte. The data chunk's own
    // size does not count it; the RIFF size does.
    if (length & 1)
        wav.append('\0');
    return wav;
}

// ---------------------------------------------------------------------------------------
// Groups

CAudioClipGroup::CAudioClipGroup(CFolioObj* object)
{
    if (object && object->HasSound())
        m_objects.push_back(object);
}

// Comparing with the first member is enough, since each later member joined by being equal to it.
bool CAudioClipGroup::AddIfSameSound(CFolioObj* object)
{
    if (!object || !object->HasSound())
        return false;
    if (m_objects.empty()) {
        m_objects.push_back(object);
        return false;
    }
    if (!m_objects.front()->GetSound()->Equals(*object->GetSound()))
        return false;
    m_objects.push_back(object);
    return true;
}

void CAudioClipGroup::SetClipIndex(int index)
{
    for (CFolioObj* object : m_objects)
        object->GetSound()->SetClipIndex(index);
}

// Needs SetClipIndex to have run, because the file name is made from the first sound's index.
std::unique_ptr<CAudioClip> CAudioClipGroup::MakeClip(const QString& mediaFolder,
                                                      const QString& mediaAddress) const
{
    if (m_objects.empty())
        return nullptr;
    const CSoundObject& sound = *m_objects.front()->GetSound();
    QString path = mediaFolder;
    QString title = MakeUniqueFileName(QStringLiteral("SND"), static_cast<UINT>(sound.GetClipIndex()));
    DWORD size = 0;
    // path goes in as the media folder and is used afterwards as the path of the AU file.
    sound.ConvertToAu(path, title, size);

    // The same samples in a WAV file, which browsers play where no applet runs.
    QFile au(path);
    if (!au.open(QIODevice::ReadOnly))
        throw CFileException::FromErrno(ENOENT, path);
    const QByteArray wav = UlawWavFromAu(au.readAll());
    if (wav.isEmpty())
        throw CFileException(CFileException::invalidFile, path);
    QString wavPath = path;
    // Replaces the three characters of ".AU", so "SND0001.AU" becomes "SND0001.WAV" in the same
    // folder.
    wavPath.replace(wavPath.size() - 3, 3, QStringLiteral(".WAV"));
    WriteWholeFile(wavPath, wav);

    auto clip = std::make_unique<CAudioClip>();
    clip->m_strName = mediaAddress + title;
    clip->m_nFileSize = size;
    return clip;
}

// ---------------------------------------------------------------------------------------
// The table

int CAudioClipTable::Build(CFolioDoc& page, const QString& mediaFolder, const QString& mediaAddress)
{
    // Starts from nothing, so the clips, the error text and the object-sound flag describe this
    // build alone.
    Reset();
    m_bObjectSounds = 0;
    m_strError.clear();
    std::optional<QString> error;
    try {
        CollectSounds(page);
        MakeClips(mediaFolder, mediaAddress);
    } catch (const CUserException&) {
        m_groups.clear();
        throw;
    } catch (const CMemoryException&) {
        error = LoadString(kIdsAudioMemory);
    } catch (const std::bad_alloc&) {
        error = LoadString(kIdsAudioMemory);
    } catch (const CFileException& e) {
        error = BuildFileError(e, LoadString(kIdsAudioFiles));
    } catch (const CException&) {
        error = LoadString(kIdsAudioFailed);
    }
    // Groups point to page objects they do not own, so they are dropped on failure too and cannot
    // outlast those objects.
    m_groups.clear();
    if (!error)
        return 0;
    m_strError = *error;
    return 1;
}

void CAudioClipTable::CollectSounds(CFolioDoc& page)
{
    CFolioObj& background = page.GetBackground();
    if (background.HasSound()) {
        // Clears the index an earlier build left in the sound. The background's group is added
        // first and so gets clip 0; objects with an equal sound join it.
        background.GetSound()->SetClipIndex(CSoundObject::kNoClip);
        m_groups.push_back(std::make_unique<CAudioClipGroup>(&background));
    }
    const bool html40 = page.SiteBuildsHTML40();
    const bool html32 = page.SiteBuildsHTML32();
    for (const auto& owned : page.GetObjectList()) {
        CFolioObj& object = *owned;
        // An HTML 4.0 build takes each object itself. A build for HTML 3.2 alone leaves out
        // objects merged away and takes the merged picture in place of the object that holds it.
        // With both, the objects and the pictures are collected. WriteClipParams repeats this
        // choice for each version.
        if (html40 || (!object.IsMergedAway() && !object.HasMergedPicture()))
            AddObjectSound(object);
        if (html32 && !object.IsMergedAway() && object.HasMergedPicture())
            AddObjectSound(*object.GetMergedPicture());
    }
}

void CAudioClipTable::AddObjectSound(CFolioObj& object)
{
    if (object.HasSound()) {
        if (!object.GetName().contains(kBackgroundMark))
            m_bObjectSounds = 1;
        object.GetSound()->SetClipIndex(CSoundObject::kNoClip);
        // any_of stops at the first group that accepts the object, so it joins one group at most.
        // Groups in the table are never empty, so a false answer means the object was not added.
        const bool joined = std::any_of(m_groups.begin(), m_groups.end(), [&object](const auto& group) {
            return group->AddIfSameSound(&object);
        });
        if (!joined)
            m_groups.push_back(std::make_unique<CAudioClipGroup>(&object));
    }
    // The hot spots of the object's image map sound as well.
    if (const auto* map = dynamic_cast<const CLinkMap*>(object.GetLinkMap()))
        for (const auto& spot : map->GetHotSpotDocument().GetObjectList())
            AddObjectSound(*spot);
}

void CAudioClipTable::MakeClips(const QString& mediaFolder, const QString& mediaAddress)
{
    // All indexes are set before the first conversion, as MakeClip names its file by them. Each
    // group has a member and so yields a clip, which keeps clip i matched to group i.
    for (std::size_t i = 0; i < m_groups.size(); ++i)
        m_groups[i]->SetClipIndex(static_cast<int>(i));
    m_clips.clear();
    for (const auto& group : m_groups)
        if (auto clip = group->MakeClip(mediaFolder, mediaAddress))
            m_clips.push_back(std::move(clip));
    m_groups.clear();
}

void CAudioClipTable::WriteScript(CHTMLStream& out) const
{
    // A page where only the background sounds has clips but gets no script.
    if (!HasClips() || !HasObjectSounds())
        return;
    WriteFileToHTML(out, JoinPath(GetProgramPath(kIdsResource), kIdsPlayerFolder, kIdsPlayerScript));
}

void CAudioClipTable::WriteApplet(CHTMLStream& out, CFolioDoc& page, int version)
{
    if (!HasClips())
        return;
    WriteAppletStart(out, std::nullopt, QStringLiteral("AuPlayer.class"), QStringLiteral("AuPlayer"), 2, 2,
                     QStringLiteral("AuPlayer.zip"));
    WriteParam(out, QStringLiteral("cabbase"), QStringLiteral("AuPlayer.cab"));
    // Numbering restarts for each applet, so its parameters run from AudioClip1.
    m_nParameter = 1;
    WriteClipParams(out, page, version);
    // Text inside the applet element is what a browser shows when it does not run applets.
    WriteHTMLLine(out, LoadString(kIdsJavaNotice));
    WriteAppletEnd(out);
}

void CAudioClipTable::WriteClipParams(CHTMLStream& out, CFolioDoc& page, int version)
{
    // Same order as in CollectSounds: the background first, then the objects.
    if (page.GetBackground().HasSound())
        WriteClipParam(out, page.GetBackground());
    for (const auto& owned : page.GetObjectList()) {
        const CFolioObj* object = owned.get();
        // Version 0 writes the merged picture for the object that holds it and skips the objects
        // merged into it; version 1 writes each object itself.
        if (version == 0) {
            if (object->IsMergedAway())
                continue;
            if (object->HasMergedPicture())
                object = object->GetMergedPicture();
        }
        WriteObjectParams(out, *object);
    }
}

void CAudioClipTable::WriteObjectParams(CHTMLStream& out, const CFolioObj& object)
{
    if (object.HasSound())
        WriteClipParam(out, object);
    if (const auto* map = dynamic_cast<const CLinkMap*>(object.GetLinkMap()))
        for (const auto& spot : map->GetHotSpotDocument().GetObjectList())
            WriteObjectParams(out, *spot);
}

void CAudioClipTable::WriteClipParam(CHTMLStream& out, const CFolioObj& object)
{
    // A sound that belongs to no clip of this build has nothing to play.
    const int index = object.GetSound()->GetClipIndex();
    // If a build stopped partway, sounds of the later groups hold indexes beyond the clips made;
    // they are skipped here and use up no parameter number.
    if (index < 0 || static_cast<std::size_t>(index) >= m_clips.size())
        return;
    const CAudioClip& clip = *m_clips[static_cast<std::size_t>(index)];
    // An object "Snd1" that plays once, with a clip of 8024 bytes, gives 'Snd1' 'media/SND0001.AU'
    // true 8024 when the media address is "media/".
    const QString value =
        QStringLiteral("'%1' '%2' %3 %4")
            .arg(object.GetName(), clip.m_strName,
                 object.GetSound()->GetPlayMode() == CSoundObject::kPlayOnce ? QStringLiteral("true")
                                                                             : QStringLiteral("false"))
            .arg(clip.m_nFileSize);
    WriteParam(out, QStringLiteral("AudioClip%1").arg(m_nParameter++), value);
}
