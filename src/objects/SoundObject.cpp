#include "objects/SoundObject.h"

#include "common/ShellUtils.h"
#include "common/UserPreferences.h"
#include "objects/SoundServices.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/StringTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <filesystem>
#include <limits>
#include <system_error>

IMPLEMENT_SERIAL(CSoundObject, CObject)

namespace {

constexpr UINT kIdsCannotOpen = 151;     // "The sound file could not be opened: "
constexpr UINT kIdsCannotRead = 152;     // "The sound file could not be read: "
constexpr UINT kIdsNoMemory = 153;       // "Not enough memory to read the sound file."
constexpr UINT kIdsKeepWaiting = 298;    // "... converting the sound file "%1" ... Continue waiting?"
constexpr qsizetype kMaxErrorText = 255; // of a file error's text in a message

// Every conversion failure is reported the same way: the clip could not be made.
[[noreturn]] void ThrowConversionFailed()
{
    throw CFileException(CFileException::genericException, QString());
}

std::filesystem::path FsPath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// Moves a finished file into place. Across file systems it is copied under a temporary
// name beside the target and renamed, so the target never holds half a file.
bool MoveFileInto(const QString& from, const QString& to)
{
    std::error_code ec;
    std::filesystem::remove(FsPath(to), ec);
    std::filesystem::rename(FsPath(from), FsPath(to), ec);
    if (!ec)
        return true;
    if (ec != std::errc::cross_device_link)
        return false;
    try {
        paths::CTempFile part(QStringLiteral(".clip"), QStringLiteral(".part"), QFileInfo(to).absolutePath());
        std::filesystem::copy_file(FsPath(from), FsPath(part.Path()),
                                   std::filesystem::copy_options::overwrite_existing, ec);
        if (ec)
            return false;
        std::filesystem::rename(FsPath(part.Path()), FsPath(to), ec);
        if (ec)
            return false;
        part.Release();
    } catch (const CFileException&) {
        return false;
    }
    std::filesystem::remove(FsPath(from), ec);
    return true;
}

// The private folder a conversion works in: a new folder only this user can read, in the
// per-user cache folder.
QString WorkFolderPattern()
{
    QString root = paths::UserFolderPath(paths::UserFolder::Cache);
    if (root.isEmpty())
        root = QDir::tempPath();
    return QDir(root).filePath(QStringLiteral("sound-XXXXXX"));
}

} // namespace

CSoundObject::~CSoundObject()
{
    Stop();
}

DWORD CSoundObject::GetDataSize() const
{
    return m_hData ? static_cast<DWORD>(m_hData->Size()) : 0;
}

bool CSoundObject::LoadFromFile(const QString& path)
{
    Stop();
    sound_services::ISoundPrompts& prompts = sound_services::Prompts();

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        prompts.ShowMessage(LoadString(kIdsCannotOpen) + file.errorString().left(kMaxErrorText));
        return false;
    }
    const qint64 length = file.size();
    // The stored record counts the bytes in 32 bits.
    if (length < 0 || static_cast<quint64>(length) > std::numeric_limits<DWORD>::max()) {
        prompts.ShowMessage(LoadString(kIdsCannotRead) + QStringLiteral("The file is too large."));
        return false;
    }
    HGLOBAL block = GlobalAllocBlock(static_cast<std::size_t>(length));
    if (!block) {
        prompts.ShowMessage(LoadString(kIdsNoMemory));
        return false;
    }
    qint64 done = 0;
    while (done < length) {
        const qint64 got = file.read(reinterpret_cast<char*>(block->Data()) + done, length - done);
        if (got <= 0) {
            const QString why = got < 0 ? file.errorString() : QStringLiteral("The file ended early.");
            prompts.ShowMessage(LoadString(kIdsCannotRead) + why.left(kMaxErrorText));
            return false;
        }
        done += got;
    }
    // Only a whole file replaces the sound held so far.
    m_hData = std::move(block);
    m_fileName = path;
    return true;
}

void CSoundObject::Play()
{
    if (!m_hData || m_hData->Size() == 0)
        return;
    if (!CUserPreferences::Instance().m_playSounds)
        return;
    const QByteArrayView wav(m_hData->Data(), static_cast<qsizetype>(m_hData->Size()));
    sound_services::Output().Play(wav, m_playMode == kPlayLoop);
}

void CSoundObject::Stop()
{
    sound_services::Output().Stop();
}

void CSoundObject::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_fileName << static_cast<LONG>(m_playMode) << GetDataSize();
        if (m_hData && m_hData->Size() > 0)
            ar.Write(m_hData->Data(), m_hData->Size());
        return;
    }

    QString fileName;
    LONG playMode = 0;
    DWORD length = 0;
    ar >> fileName >> playMode >> length;
    HGLOBAL block;
    if (length > 0) {
        // A length beyond the record's end is refused before anything is allocated.
        ar.EnsureRemaining(length);
        block = std::make_unique<CGlobalBlock>(length);
        ar.ReadExact(block->Data(), length);
    }
    m_fileName = std::move(fileName);
    m_playMode = playMode;
    m_hData = std::move(block);
}

std::unique_ptr<CSoundObject> CSoundObject::Clone() const
{
    // Storing only reads the fields, so the source is not changed.
    return CloneThroughMemory(const_cast<CSoundObject&>(*this));
}

bool CSoundObject::Equals(const CSoundObject& other) const
{
    const DWORD size = GetDataSize();
    if (size != other.GetDataSize())
        return false;
    return size == 0 || CompareBytes(m_hData->Data(), other.m_hData->Data(), size);
}

int CSoundObject::WriteWavFile(const QString& path) const
{
    if (path.isEmpty() || !m_hData)
        return kWriteFailed;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return kWriteFailed;
    const auto size = static_cast<qint64>(m_hData->Size());
    if (file.write(reinterpret_cast<const char*>(m_hData->Data()), size) != size)
        return kWriteFailed; // the save file is discarded
    return file.commit() ? kWriteOk : kWriteFailed;
}

void CSoundObject::ConvertToAu(QString& destinationFolder, QString& title, DWORD& size) const
{
    size = 0;
    const sound_services::ConverterSettings converter = sound_services::Converter();

    // The WAV and the converter's output live in a private folder that goes with this call.
    QTemporaryDir work(WorkFolderPattern());
    if (!work.isValid())
        ThrowConversionFailed();
    const QString name = paths::SafeFileName(title, QStringLiteral("SND"));
    const QString wavName = name + QStringLiteral(".WAV");
    const QString auName = name + QStringLiteral(".AU");
    const QString wavPath = work.filePath(wavName);
    const QString auPath = work.filePath(auName);
    // Neither the WAV's writer nor the converter says why a write failed.
    if (WriteWavFile(wavPath) != kWriteOk)
        throw CFileException::FromLostCause(wavPath);

    // 8000 samples a second, one channel, 8-bit u-law: what the page's clip player takes.
    QStringList args = QStringLiteral("-r 8000 -c 1 -e u-law -b 8").split(u' ');
    args.prepend(wavPath);
    args.append(auPath);
    ProcessOptions options;
    options.workingFolder = work.path();
    options.timeoutMs = converter.waitMs;
    // At each limit the user is asked; a Yes gives the same converter a fresh wait.
    options.keepWaiting = [&wavName] {
        return sound_services::Prompts().AskYesNo(LoadString(kIdsKeepWaiting).arg(wavName));
    };
    QFile::remove(auPath);
    const ProcessResult result = RunProcess(converter.program, args, options);
    if (result.status == ProcessResult::Status::Timeout)
        throw CUserException();
    // Only a converter that ran to its end and said so leaves a whole clip.
    if (!result.Succeeded())
        throw CFileException::FromLostCause(auPath);

    const QFileInfo clip(auPath);
    if (!clip.isFile() || clip.size() <= 0 ||
        static_cast<quint64>(clip.size()) > std::numeric_limits<DWORD>::max())
        throw CFileException::FromLostCause(auPath);
    const auto clipSize = static_cast<DWORD>(clip.size());

    const QString target = QDir(destinationFolder).filePath(auName);
    if (!MoveFileInto(auPath, target))
        throw CFileException::FromLostCause(target);
    destinationFolder = target;
    title = auName;
    size = clipSize;
}
