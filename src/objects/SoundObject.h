// A sound attached to a page object or a page background: the whole WAV file held in
// memory, the name of the file it came from and how it plays.
#pragma once

#include "platform/GlobalBlock.h"
#include "platform/Object.h"
#include "platform/Types.h"

#include <QString>
#include <memory>

class CSoundObject : public CObject {
    DECLARE_SERIAL(CSoundObject)
  public:
    enum PlayMode { kPlayOnce = 0, kPlayLoop = 1 };
    static constexpr int kNoClip = -1;

    // WriteWavFile's results.
    static constexpr int kWriteOk = 0;
    static constexpr int kWriteFailed = 1;

    CSoundObject() = default;
    // Stops sound output.
    ~CSoundObject() override;
    CSoundObject(const CSoundObject&) = delete;
    CSoundObject& operator=(const CSoundObject&) = delete;

    const QString& GetFileName() const { return m_fileName; }
    int GetPlayMode() const { return m_playMode; }
    void SetPlayMode(int mode) { m_playMode = mode; }
    // The audio clip of the page being built; kNoClip outside a build. Not stored.
    int GetClipIndex() const { return m_clipIndex; }
    void SetClipIndex(int index) { m_clipIndex = index; }

    // The sound file's bytes; nullptr when there are none.
    const CGlobalBlock* GetData() const { return m_hData.get(); }
    DWORD GetDataSize() const;

    // Reads the whole file. On failure the user is told why, the sound stays as it was and
    // the result is false.
    bool LoadFromFile(const QString& path);

    // Plays the sound (looping in kPlayLoop) when there is one and the user lets sounds play.
    void Play();
    // Stops any sound that is playing, whatever the preference.
    static void Stop();

    // File name, play mode, a 32-bit length and that many bytes. A record that cannot be
    // read whole throws and leaves the sound as it was.
    void Serialize(CArchive& ar) override;

    virtual std::unique_ptr<CSoundObject> Clone() const;

    // The same bytes (two sounds without data are equal).
    bool Equals(const CSoundObject& other) const;

    // Writes the bytes as the file at path, replacing it atomically; kWriteFailed when the
    // path is empty, there is no data or the file cannot be written.
    int WriteWavFile(const QString& path) const;

    // Converts the sound into the 8 kHz mono u-law clip destinationFolder/title.AU. On
    // return destinationFolder holds the clip's path, title its file name and size its
    // length. Throws CFileException when the clip cannot be made and CUserException when
    // the user stops waiting for the converter.
    void ConvertToAu(QString& destinationFolder, QString& title, DWORD& size) const;

  private:
    QString m_fileName;
    HGLOBAL m_hData;
    int m_playMode = kPlayOnce;
    int m_clipIndex = kNoClip;
};
