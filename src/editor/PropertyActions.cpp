/*
 * Swaps pictures, animation frames and attached file lists undoably, and checks pictures and sound
 * file names. Each action saves the target's present value in Do before writing the new one, and
 * Undo writes the saved value back, so Do has to come first. The actions hold plain pointers, so a
 * target must stay alive as long as Do or Undo can run. ChangeAnimationFrames edits a separate
 * list of frames and hands it to an action, which alone writes to the animation.
 */
#include "editor/PropertyActions.h"

#include "documents/SiteServices.h"
#include "editor/ActionGroup.h"
#include "editor/EditorShell.h"
#include "imaging/LeadBitmap.h"
#include "objects/GraphicObject.h"
#include "platform/StringTable.h"
#include "platform/services.h"

#include <QFileInfo>

// ---- CImageChangeAction ----

CImageChangeAction::CImageChangeAction(CGraphicObject* target, const QString& name,
                                       std::unique_ptr<CLeadBitmap> picture)
    : CUndoAction(name), m_pTarget(target), m_pNew(std::move(picture))
{
}

// Defined here because the header only forward-declares CLeadBitmap, and unique_ptr needs the
// complete type to delete it.
CImageChangeAction::~CImageChangeAction() = default;

CRect CImageChangeAction::Do(CFolioDoc&)
{
    if (!m_pTarget || !m_pNew)
        return {};
    // Each Do keeps only the picture it replaced, so repeated redos hold one old copy.
    m_pOld = m_pTarget->GetImage();
    m_pTarget->ReplaceImage(*m_pNew, false);
    m_pTarget->Invalidate();
    return m_pTarget->GetBounds(false);
}

CRect CImageChangeAction::Undo(CFolioDoc&)
{
    if (!m_pTarget)
        return {};
    if (m_pOld) {
        m_pTarget->ReplaceImage(*m_pOld, false);
        m_pTarget->Invalidate();
    }
    return m_pTarget->GetBounds(false);
}

// ---- CAnimationFramesAction ----

CAnimationFramesAction::CAnimationFramesAction(CAnimationObject* target, const QString& name,
                                               std::unique_ptr<CLeadBitmapList> frames)
    : CUndoAction(name), m_pTarget(target), m_pNew(std::move(frames))
{
}

CAnimationFramesAction::~CAnimationFramesAction() = default;

CRect CAnimationFramesAction::Do(CFolioDoc&)
{
    if (!m_pTarget || !m_pNew)
        return {};
    // Invalidated on both sides of the swap, so that the old and the new area are both covered
    // should the bounds differ.
    m_pTarget->Invalidate();
    m_pOld = m_pTarget->MakeBitmapList(false);
    m_pTarget->SetFramesFromList(m_pNew.get());
    m_pTarget->Invalidate();
    return m_pTarget->GetBounds(false);
}

CRect CAnimationFramesAction::Undo(CFolioDoc&)
{
    if (!m_pTarget)
        return {};
    if (m_pOld) {
        m_pTarget->Invalidate();
        m_pTarget->SetFramesFromList(m_pOld.get());
        m_pTarget->Invalidate();
    }
    return m_pTarget->GetBounds(false);
}

bool ChangeAnimationFrames(CAnimationObject& animation, CActionGroup& group, const QString& name,
                           const std::function<int(CLeadBitmap&)>& change)
{
    const site_services::CWaitCursor wait;
    std::unique_ptr<CLeadBitmapList> frames = animation.MakeBitmapList(false);
    if (!frames)
        return false;
    if (frames->Count() == 0)
        return true;
    {
        // The inner scope destroys the progress bar before the action below is performed.
        const std::unique_ptr<services::IProgressBar> progress =
            services::CreateProgressBar(0, frames->Count(), 1);
        for (int i = 0; i < frames->Count(); ++i) {
            CLeadBitmap frame;
            if (frames->GetItem(i, frame) != CLeadBitmap::kSuccess)
                return false;
            // Read before the change runs, because the callback may rebuild the bitmap and lose
            // both values; they are put back before the frame is stored.
            const int delay = frame.Delay();
            const int disposal = frame.DisposalMethod();
            if (change(frame) != CLeadBitmap::kSuccess)
                return false;
            frame.SetDelay(delay);
            frame.SetDisposalMethod(disposal);
            if (frames->SetItem(i, frame) != CLeadBitmap::kSuccess)
                return false;
            if (progress)
                progress->StepIt();
        }
    }
    return group.AddAction(std::make_unique<CAnimationFramesAction>(&animation, name, std::move(frames)),
                           true);
}

// ---- CAttachedFilesAction ----

CAttachedFilesAction::CAttachedFilesAction(CHTMLObject* target, const QString& name, const QStringList& files)
    : CUndoAction(name), m_pTarget(target), m_new(files)
{
}

CRect CAttachedFilesAction::Do(CFolioDoc&)
{
    // The getter gives access to the object's own list, so the old files must be copied before the
    // assignment overwrites them. The target must not be null.
    m_old = m_pTarget->GetAttachedFiles();
    m_pTarget->GetAttachedFiles() = m_new;
    return m_pTarget->GetBounds(false);
}

CRect CAttachedFilesAction::Undo(CFolioDoc&)
{
    m_pTarget->GetAttachedFiles() = m_old;
    return m_pTarget->GetBounds(false);
}

bool IsSamePicture(CGraphicObject& a, CGraphicObject& b)
{
    const std::unique_ptr<CLeadBitmap> first = a.GetImage();
    const std::unique_ptr<CLeadBitmap> second = b.GetImage();
    // Without two pictures there are no pixels to compare: both missing gives true, one missing
    // gives false.
    if (!first || !second)
        return !first && !second;
    // Depth counts too, so pictures stored with different bits per pixel differ whatever their
    // images hold.
    return first->BitsPerPixel() == second->BitsPerPixel() && first->Image() == second->Image();
}

bool IsWavFileName(const QString& path)
{
    // The directory is cut off first, so the length is that of the name alone: a.wav has 5
    // characters and passes, .wav has 4 and fails even in a long path.
    const QString name = QFileInfo(path).fileName();
    return name.size() >= 5 && name.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive);
}

bool CheckWavFileName(const QString& path)
{
    constexpr UINT kNotWavId = 175;
    if (IsWavFileName(path))
        return true;
    services::EditorShell().ReportError(LoadString(kNotWavId).replace(QStringLiteral("%s"), path));
    return false;
}
