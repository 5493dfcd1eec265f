// CHTMLObject: a fragment of the user's own HTML placed on a page. On the page it shows a
// placeholder picture (266 x 70 unless replaced); in built pages it writes its code as it
// stands and copies its attached files into the page's media folder. It holds no picture
// of its own for the build: it never joins an image group and is never merged.
//
// Record (after the picture object's record):
//     code          archived string
//     file count    u32               pages of version 27 and later
//     files         archived strings  the same; each in the portable "$" form
#pragma once

#include "objects/GraphicObject.h"

#include <QStringList>

class CHTMLObject : public CGraphicObject {
    DECLARE_SERIAL(CHTMLObject)
  public:
    static constexpr const char* kNamePrefix = "HTMOBJ";
    // "HTML Object Properties".
    static constexpr UINT kPropertiesTitle = 270;
    static constexpr int kPlaceholderResource = 325;
    static constexpr int kPlaceholderWidth = 266;
    static constexpr int kPlaceholderHeight = 70;
    static constexpr int kVersionAttachedFiles = 27;
    static constexpr int kVersionPortablePaths = 32;
    static constexpr int kVersionArtRooted = 35;

    CHTMLObject();
    explicit CHTMLObject(const CRect& position);

    void Serialize(CArchive& ar) override;
    bool HasImage() const override { return false; }
    bool IsMergeCandidate() const override { return false; }
    std::unique_ptr<CFolioObj> Clone(bool keepIdentity) override;
    UINT GetDataSize() const override;
    bool CanAcceptDrop(int transferKind) const override;
    // The code line by line, unescaped, then the attached files copied into the media
    // folder. Both HTML versions write the same.
    void WriteHTML40Content(CHTMLStream& out, const QString& mediaFolder, const QString& mediaAddress,
                            int objectNumber) override;
    void WriteHTML32Content(CHTMLStream& out, const QString& mediaFolder, const QString& mediaAddress,
                            int objectNumber) override;
    UINT GetPropertiesTitleId() const override { return kPropertiesTitle; }
    // The pages of its property sheet, in tab order.
    void AddPropertyPages(PropertyPageArray& pages) override;

    QString GetHTML() const { return m_code; }
    void SetHTMLCode(const QString& code) { m_code = code; }
    QStringList& GetAttachedFiles() { return m_files; }
    const QStringList& GetAttachedFiles() const { return m_files; }

    // One attached file as the build takes it: its name in the media folder and the
    // canonical path of its source. `error` is 0, or the errno why it cannot be copied:
    // EINVAL for a stored path without a file name (then `name` is empty) or a source that
    // is no plain file (a FIFO or a device would block the build or never end), ENOENT for
    // a missing source.
    struct CAttachedSource {
        QString name;
        QString canonical;
        int error = 0;
    };
    // The attached file stored as `stored` (a portable path).
    static CAttachedSource ResolveAttachedFile(const QString& stored);

    // Copies every attached file into the folder, replacing files of the same name (so of
    // two files with one name the later wins), the copies writable by the user. Throws
    // CFileException naming the file when one is missing, is not a regular file or cannot
    // be copied.
    void CopyAttachedFiles(const QString& folder) const;

    // The placeholder picture drawn by the program (266 x 70, 8 bits a pixel).
    static QImage MakePlaceholder();

  private:
    void Init();
    void WriteContent(CHTMLStream& out, const QString& mediaFolder);

    QString m_code;
    QStringList m_files;
};
