// CAnimationObject: an animated GIF on a page. Its own picture is the first frame, which is
// what the page editor draws; every frame of the animation is kept as a CAnimationFrame
// (a picture object with a display delay). In built pages it is one animated GIF file
// with an IMG element.
//
// Record (after the picture object's record, whose picture is the first frame):
//     kind    int32   0 no frames, 1 frames made from an animation
//     loop    int32   1 animate continuously, 0 animate once
//     frames  the object-array form: a count (16-bit, or 0xFFFF and 32-bit), then each
//             frame as an object of class CAnimationFrame
// A CAnimationFrame record is the picture object's record followed by its delay (u32).
#pragma once

#include "objects/GraphicObject.h"

#include <memory>
#include <vector>

class CLeadBitmapList;

class CAnimationFrame : public CGraphicObject {
    DECLARE_SERIAL(CAnimationFrame)
  public:
    CAnimationFrame();
    explicit CAnimationFrame(const CRect& position);

    void Serialize(CArchive& ar) override;
    // Another frame with the same delay and the same picture.
    bool IsSameImage(const CFolioObj* other) const override;
    UINT GetDataSize() const override;
    // The delay follows the bitmap's.
    int SetImage(std::unique_ptr<CLeadBitmap> bitmap) override;
    // The copy carries this frame's delay.
    std::unique_ptr<CLeadBitmap> GetImage() override;
    // Takes the bitmap's delay, then replaces the picture with palette optimisation.
    int ReplaceImageKeepDelay(const CLeadBitmap& bitmap);

    DWORD GetDelay() const { return m_delay; }
    void SetDelay(DWORD delay) { m_delay = delay; }

  private:
    DWORD m_delay = 0;
};

class CAnimationObject : public CGraphicObject {
    DECLARE_SERIAL(CAnimationObject)
  public:
    static constexpr const char* kNamePrefix = "ANIOBJ";
    static constexpr const char* kImageFilePrefix = "AOIM";
    // "Animated Graphic Properties".
    static constexpr UINT kPropertiesTitle = 302;
    static constexpr int kKindNoFrames = 0;
    static constexpr int kKindFrames = 1;
    static constexpr int kLoopContinuously = 1;
    static constexpr int kLoopOnce = 0;
    // Pages before this version kept frames that are rebuilt on loading.
    static constexpr int kVersionRebuiltFrames = 34;
    static constexpr int kVersionOptimizedFrames = 31;
    static constexpr int kVersionOptimizedFirstFrame = 33;

    CAnimationObject();
    explicit CAnimationObject(const CRect& position);
    ~CAnimationObject() override;

    void Serialize(CArchive& ar) override;

    // Another animation with the same transparency and kind; with frames, frame by frame
    // the same. Without frames it compares as the still picture it shows.
    bool IsSameImage(const CFolioObj* other) const override;
    bool HasImage() const override { return true; }
    void SetTransparencyMode(int mode) override;
    void SetTransparentColor(COLORREF color) override;
    bool IsMergeCandidate() const override { return false; }
    // The first frame as a picture; a hue angle draws a hued copy and changes nothing.
    void DrawImage(QPainter& painter, const CRect& target, bool allowTransparent, int hueAngle) override;
    std::unique_ptr<CFolioObj> Clone(bool keepIdentity) override;
    UINT GetDataSize() const override;
    // True when the file is an animated GIF that could be read; the object then holds its
    // frames and has the size of its first frame.
    bool LoadFromFile(const QString& path, int flag, int extra) override;
    bool CanAcceptDrop(int transferKind) const override;
    // Recolours the first frame and every frame, keeping the loop setting.
    void ChangeHue(int angle) override;
    // The animated GIF ("AOIM" and the number, ".GIF"); an animation without frames writes
    // the still picture it shows.
    void WriteImageFiles(QString& path, QString& name, bool scaleToDisplay) override;
    UINT GetPropertiesTitleId() const override { return kPropertiesTitle; }
    // The pages of its property sheet, in tab order.
    void AddPropertyPages(PropertyPageArray& pages) override;
    QString MakeImageFileName(UINT number) const override;

    int GetFrameCount() const { return static_cast<int>(m_frames.size()); }
    CAnimationFrame* GetFrame(int index) const;
    int GetKind() const { return m_kind; }
    int GetLoop() const { return m_loop; }
    void SetLoop(int loop) { m_loop = loop; }
    void DeleteFrames();
    // The frames as kit bitmaps with the animation's transparency and disposal 2, resized
    // to the displayed size when asked; nullptr when a frame cannot be added.
    std::unique_ptr<CLeadBitmapList> MakeBitmapList(bool resize);
    // New frames from copies of the list's items (the list stays the caller's); the first
    // becomes the object's own picture. False, and no frames, on failure.
    bool SetFramesFromList(const CLeadBitmapList* list);

  private:
    void Init();

    int m_kind = kKindNoFrames;
    int m_loop = kLoopContinuously;
    std::vector<std::unique_ptr<CAnimationFrame>> m_frames;
};
