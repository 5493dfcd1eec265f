// The sounds of a page build: byte-identical sounds share one clip in the page's media
// folder, "SNDnnnn.AU" (8 kHz mono u-law) with "SNDnnnn.WAV" beside it holding the same
// samples, which today's browsers play. The page owns one table and resets it with its own
// reset; the clips stay until the next build so that the site can ask for them.
#pragma once

#include "platform/Types.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

class CFolioDoc;
class CFolioObj;
class CHTMLStream;

// One clip file of the page's last build.
class CAudioClip {
  public:
    // The clip file's address relative to the page.
    QString m_strName;
    DWORD m_nFileSize = 0;
};

// Objects of the page whose sounds are equal; not owned.
class CAudioClipGroup {
  public:
    // Holds the object when it has a sound, else starts empty.
    explicit CAudioClipGroup(CFolioObj* object);

    // True when the object's sound equals the first member's and it joined. An empty
    // group takes an object with a sound but answers false.
    bool AddIfSameSound(CFolioObj* object);
    // Every member's sound takes the clip index.
    void SetClipIndex(int index);
    // Converts the first member's sound into the media folder and writes its WAV copy;
    // none for an empty group. Throws what the converter throws.
    std::unique_ptr<CAudioClip> MakeClip(const QString& mediaFolder, const QString& mediaAddress) const;

    std::vector<CFolioObj*> m_objects;
};

class CAudioClipTable {
  public:
    // Deletes the groups and the clips.
    void Reset()
    {
        m_groups.clear();
        m_clips.clear();
    }
    bool HasClips() const { return !m_clips.empty(); }
    const std::vector<std::unique_ptr<CAudioClip>>& GetClips() const { return m_clips; }
    // Collects the page's sounds and makes their clips: 0 on success, 1 with the reason
    // in GetErrorText. The user's cancelling passes on as CUserException.
    int Build(CFolioDoc& page, const QString& mediaFolder, const QString& mediaAddress);
    // Set when an object other than the background has a sound.
    bool HasObjectSounds() const { return m_bObjectSounds != 0; }
    const QString& GetErrorText() const { return m_strError; }

    // The clip player script, when there are clips and objects have sounds.
    void WriteScript(CHTMLStream& out) const;
    // The player applet with one AudioClip parameter for each sounding object of the
    // page (version 0 for HTML 3.2, 1 for HTML 4.0); nothing without clips.
    void WriteApplet(CHTMLStream& out, CFolioDoc& page, int version);

  private:
    void CollectSounds(CFolioDoc& page);
    void AddObjectSound(CFolioObj& object);
    void MakeClips(const QString& mediaFolder, const QString& mediaAddress);
    void WriteClipParams(CHTMLStream& out, CFolioDoc& page, int version);
    // The object's parameter, then those of its image map's hot spots.
    void WriteObjectParams(CHTMLStream& out, const CFolioObj& object);
    void WriteClipParam(CHTMLStream& out, const CFolioObj& object);

    std::vector<std::unique_ptr<CAudioClipGroup>> m_groups;
    // Clip i belongs to group i.
    std::vector<std::unique_ptr<CAudioClip>> m_clips;
    DWORD m_nParameter = 1;
    int m_bObjectSounds = 0;
    QString m_strError;
};

// A WAV file (format 7, u-law) holding the samples of an 8-bit u-law ".AU" clip as they
// are; empty when the clip is not one.
QByteArray UlawWavFromAu(const QByteArray& au);
