// The bytes of a text or HTML file with a current selection: load, save, search, replace
// and line-by-line reading. The page build uses it to fill the "$" placeholders of the
// pages it has written; the HTML writer to walk a text line by line.
//
// The text is a byte string in Windows-1252. Texts handed in as QString are encoded with
// numeric references for characters outside the code page, which is what they mean in
// HTML; texts handed out are decoded from the code page.
//
// The selection is the half-open byte range [start, end), 0 <= start <= end <= length; it
// doubles as the search position: every search and every line step begins at its end.
// Operations return false on failure and throw nothing, except Serialize.
#pragma once

#include "platform/Archive.h"
#include "platform/GlobalBlock.h"
#include "platform/Types.h"

#include <QByteArray>
#include <QString>
#include <memory>

class CTextBuffer : public CObject {
    DECLARE_SERIAL(CTextBuffer)
  public:
    // Reading a text out of the buffer stops at this many characters (GetText,
    // GetSelectedText); lines read with GetLine are whole.
    static constexpr int kMaxStringLength = 0x7FFF;
    // File failure messages are kept to this many characters.
    static constexpr int kMaxErrorLength = 255;

    CTextBuffer();
    ~CTextBuffer() override;
    CTextBuffer(const CTextBuffer&) = delete;
    CTextBuffer& operator=(const CTextBuffer&) = delete;

    bool SetText(const QString& text);
    // The bytes as they are (already Windows-1252), as SetText sets a text.
    bool SetBytes(const QByteArray& bytes);
    bool LoadFile(const QString& path);
    // Saves to the path the text was loaded from; false when there is none.
    bool Save();
    // Writes the text to the file atomically (the old file stays whole on failure).
    bool SaveFile(const QString& path);

    int GetLength() const;
    bool GetText(QString& out);
    bool GetSelectedText(QString& out);

    void ResetSelection();
    bool FindFirst(const QString& text);
    bool FindNext(const QString& text);
    bool ReplaceSelection(const QString& text);
    bool ReplaceSelection(const CTextBuffer& other);
    // Replaces every occurrence; each search continues after the text just inserted, so a
    // replacement that contains the searched text is not replaced again.
    bool ReplaceAll(const QString& find, const QString& replacement);

    bool SelectNextLine();
    bool SelectLineAt(int index);
    // The next line without its line break.
    bool GetLine(QString& out);

    bool HasSelection() const { return m_nSelStart < m_nSelEnd; }
    int GetSelectionLength() const { return HasSelection() ? m_nSelEnd - m_nSelStart : 0; }
    int GetSelectionStart() const { return m_nSelStart; }
    int GetSelectionEnd() const { return m_nSelEnd; }

    // The message of the last file failure; empty when the last file operation succeeded.
    const QString& GetErrorText() const { return m_strError; }
    // Whether the last file error was a full disk.
    bool IsDiskFull() const { return m_bDiskFull; }
    const QString& GetPath() const { return m_strPath; }

    void Serialize(CArchive& ar) override;
    virtual std::unique_ptr<CTextBuffer> Clone() const;

  private:
    void FreeBlock();
    void SetFileError(const CException& e);
    // Forgets the last file error, its text and whether it was a full disk.
    void ClearFileError();
    bool ReplaceSelectionBytes(const char* bytes, int count);
    bool FindNextBytes(const QByteArray& needle);
    const char* Bytes() const;
    // The selected bytes, at most `limit` of them.
    QByteArray SelectedBytes(int limit) const;

    QString m_strError;
    bool m_bDiskFull = false;
    QString m_strPath;
    DWORD m_dwFlags = 1;
    LONG m_nSelEnd = 0;
    LONG m_nSelStart = 0;
    HGLOBAL m_hBlock;
    LONG m_nLength = 0;
};

// The placeholders that written pages carry until the link pass fills them: the ids of
// their texts in the string table.
namespace placeholder {
inline constexpr UINT kThisSiteName = 180;   // "$thissitename$"
inline constexpr UINT kStaticPageUrl = 264;  // "$shtmlpageurl$"
inline constexpr UINT kDynamicPageUrl = 265; // "$dhtmlpageurl$"
inline constexpr UINT kDynamicCss = 272;     // "$dhtmlcss$"
inline constexpr UINT kThisFolderUrl = 299;  // "$thisfolderurl$"
inline constexpr UINT kUserName = 303;       // "$username$"
inline constexpr UINT kPageName = 304;       // "$pagename$"
} // namespace placeholder
