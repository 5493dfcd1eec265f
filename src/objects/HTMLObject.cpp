// The HTML fragment: its record, its placeholder and what it writes into built pages.
#include "objects/HTMLObject.h"

#include "common/FileUtils.h"
#include "common/ShellUtils.h"
#include "objects/HTMLWriter.h"
#include "platform/Exceptions.h"
#include "platform/Paths.h"
#include "platform/StringTable.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <cerrno>

IMPLEMENT_SERIAL(CHTMLObject, CGraphicObject)

namespace {

// Dropping a special item on the fragment.
constexpr int kDropSpecialItem = 7;
// The program's clip-art folder, which old portable paths were relative to.
constexpr UINT kArtFolderString = 101;

// The file name of a stored path: what follows its last "/" or "\", kept inside its folder.
QString AttachedFileName(const QString& stored)
{
    const qsizetype cut =
        std::max(stored.lastIndexOf(QLatin1Char('/')), stored.lastIndexOf(QLatin1Char('\\')));
    return paths::SafeFileName(stored.mid(cut + 1), QString());
}

} // namespace

CHTMLObject::CHTMLObject()
{
    Init();
}

CHTMLObject::CHTMLObject(const CRect& position)
    : CGraphicObject(CRect(position.left, position.top, position.left, position.top))
{
    Init();
}

void CHTMLObject::Init()
{
    SetName(MakeUniqueName(QString::fromLatin1(kNamePrefix)));
    SetFromBitmap(MakePlaceholder());
}

QImage CHTMLObject::MakePlaceholder()
{
    // Drawn with strokes only, so that it needs no fonts (the build runs without a
    // display): "</>" and "HTML" on a pale ground.
    QImage image(kPlaceholderWidth, kPlaceholderHeight, QImage::Format_RGB32);
    image.fill(QColor(0xFF, 0xFF, 0xE8));
    {
        QPainter painter(&image);
        painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
        painter.drawRect(0, 0, kPlaceholderWidth - 1, kPlaceholderHeight - 1);
        painter.setPen(QPen(QColor(0x00, 0x00, 0x80), 5, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        // </>
        painter.drawPolyline(QPolygon({QPoint(40, 17), QPoint(18, 35), QPoint(40, 53)}));
        painter.drawLine(62, 15, 50, 55);
        painter.drawPolyline(QPolygon({QPoint(72, 17), QPoint(94, 35), QPoint(72, 53)}));
        // H
        painter.drawLine(118, 17, 118, 53);
        painter.drawLine(146, 17, 146, 53);
        painter.drawLine(118, 35, 146, 35);
        // T
        painter.drawLine(158, 17, 186, 17);
        painter.drawLine(172, 17, 172, 53);
        // M
        painter.drawPolyline(
            QPolygon({QPoint(198, 53), QPoint(198, 17), QPoint(211, 40), QPoint(224, 17), QPoint(224, 53)}));
        // L
        painter.drawPolyline(QPolygon({QPoint(236, 17), QPoint(236, 53), QPoint(254, 53)}));
    }
    return image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
}

// ---- Record ----

void CHTMLObject::Serialize(CArchive& ar)
{
    CGraphicObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_code;
        ar << static_cast<DWORD>(m_files.size());
        for (const QString& file : m_files)
            ar << file;
        return;
    }
    const int version = ar.GetVersion();
    QString code;
    ar >> code;
    QStringList files;
    if (version >= kVersionAttachedFiles) {
        DWORD count = 0;
        ar >> count;
        // Every string takes at least its length byte.
        if (count > ar.Remaining())
            throw CArchiveException(CArchiveException::endOfFile, QStringLiteral("attached files"));
        for (DWORD i = 0; i < count; ++i) {
            QString file;
            ar >> file;
            files.append(file);
        }
    }
    for (QString& file : files) {
        if (version < kVersionPortablePaths) {
            // Older pages kept full paths. Made portable here, they are already under the
            // program folder as it is now and are not re-rooted below.
            MakePortablePath(file);
        } else if (version < kVersionArtRooted && file.startsWith(QLatin1Char('$'))) {
            // These pages kept clip-art paths relative to the Art folder.
            file = JoinPath(GetProgramPath(), kArtFolderString, file.mid(1));
            MakePortablePath(file);
        }
    }
    m_code = code;
    m_files = files;
}

// ---- Output ----

void CHTMLObject::WriteHTML40Content(CHTMLStream& out, const QString& mediaFolder, const QString&, int)
{
    WriteContent(out, mediaFolder);
}

void CHTMLObject::WriteHTML32Content(CHTMLStream& out, const QString& mediaFolder, const QString&, int)
{
    WriteContent(out, mediaFolder);
}

void CHTMLObject::WriteContent(CHTMLStream& out, const QString& mediaFolder)
{
    if (!m_code.isEmpty())
        WriteTextToHTML(out, m_code);
    CopyAttachedFiles(mediaFolder);
}

CHTMLObject::CAttachedSource CHTMLObject::ResolveAttachedFile(const QString& stored)
{
    CAttachedSource file;
    file.name = AttachedFileName(stored);
    if (file.name.isEmpty()) {
        file.error = EINVAL;
        return file;
    }
    QString source = stored;
    ExpandPortablePath(source);
    const QFileInfo info(source);
    if (!info.exists())
        file.error = ENOENT;
    else if (!info.isFile())
        file.error = EINVAL;
    else
        file.canonical = info.canonicalFilePath();
    return file;
}

void CHTMLObject::CopyAttachedFiles(const QString& folder) const
{
    for (const QString& stored : m_files) {
        const CAttachedSource source = ResolveAttachedFile(stored);
        if (source.name.isEmpty())
            throw CFileException(CFileException::badPath, stored, EINVAL);
        if (source.error != 0)
            throw CFileException::FromErrno(source.error, source.name);
        // A path from a site file may name any file of the user's (say one under ~/.ssh):
        // only the places attached files come from, or what the user allowed, are copied.
        const IObjectPage* page = GetPage();
        if (!(page ? page->MayCopyAttachedFile(source.canonical)
                   : IObjectPage::IsAttachedFilePlace(source.canonical, QString())))
            continue;
        const QString& name = source.name;
        const QString target = JoinPath(folder, name);
        if ((QFileInfo::exists(target) || QFileInfo(target).isSymLink()) && !QFile::remove(target))
            throw CFileException::FromErrno(EACCES, name);
        QFile file(source.canonical);
        if (!file.copy(target))
            throw CFileException::FromErrno(file.error() == QFileDevice::OpenError ? EACCES : EIO, name);
        // The copy belongs to the user, whatever the source's permissions were.
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ReadGroup | QFileDevice::ReadOther);
    }
}

// ---- Copies and sizes ----

std::unique_ptr<CFolioObj> CHTMLObject::Clone(bool keepIdentity)
{
    auto copy = std::make_unique<CHTMLObject>();
    CloneInto(*copy, keepIdentity);
    return copy;
}

UINT CHTMLObject::GetDataSize() const
{
    const quint64 size = quint64(CGraphicObject::GetDataSize()) + quint64(m_code.size());
    return static_cast<UINT>(std::min<quint64>(size, 0xFFFFFFFFu));
}

bool CHTMLObject::CanAcceptDrop(int transferKind) const
{
    return transferKind == kDropSpecialItem;
}
