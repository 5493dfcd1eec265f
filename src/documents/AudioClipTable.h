// The sounds of a page build: byte-identical sounds share one ".AU" clip in the page's
// media folder. The page owns one table and resets it with its own reset.
#pragma once

#include "platform/Types.h"

#include <QString>
#include <memory>
#include <vector>

class CFolioDoc;
class CFolioObj;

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
    // Makes the page's clips: none yet, so every page builds without a player. 0 on
    // success, 1 with the reason in GetErrorText.
    int Build(CFolioDoc& /*page*/, const QString& /*mediaFolder*/, const QString& /*mediaAddress*/)
    {
        Reset();
        m_bObjectSounds = 0;
        m_strError.clear();
        return 0;
    }
    bool HasObjectSounds() const { return m_bObjectSounds != 0; }
    const QString& GetErrorText() const { return m_strError; }

  private:
    std::vector<std::unique_ptr<CAudioClipGroup>> m_groups;
    // Clip i belongs to group i.
    std::vector<std::unique_ptr<CAudioClip>> m_clips;
    DWORD m_nParameter = 1;
    int m_bObjectSounds = 0;
    QString m_strError;
};
