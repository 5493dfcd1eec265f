// New text objects on a page, each as one undo step: an empty one (the text tool), one in
// a dropped font, one per text file read, one from pasted or dropped data; the format
// applied to the selected text; and the Graphical Alphabet, which turns a message into
// one picture made of an alphabet folder's letter pictures.
#pragma once

#include "editor/TextActions.h"
#include "platform/Geometry.h"
#include "platform/Types.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class CPageSelection;
class CTextObject;
class IFolioView;
class QMimeData;

// The page view as text creation sees it.
class ITextCreationView : public ITextEditingView {
  public:
    virtual void EndTextEditing() = 0;
    virtual CPageSelection& TextSelection() = 0;
    virtual IFolioView* TextView() = 0;
    virtual CPoint TextScrollPosition() const = 0;
};

// The Open dialog for text files and the Graphical Alphabet dialog.
class ITextCreationDialogs {
  public:
    virtual ~ITextCreationDialogs() = default;
    // The chosen files in order; empty when cancelled. filter as in string 39.
    virtual QStringList ChooseTextFiles(const QString& filter, bool several) = 0;
    // The message (at most 50 characters); false when cancelled.
    virtual bool AskGraphicalAlphabetMessage(QString& message) = 0;
};

namespace text_creation {

constexpr UINT kAddTextObjectId = 3;
constexpr UINT kAddTextObjectsId = 4;
constexpr UINT kInsertTextObjectId = 7;
constexpr UINT kInsertTextObjectsId = 8;
constexpr UINT kPasteTextObjectId = 13;
constexpr UINT kPasteTextObjectsId = 14;
constexpr UINT kTextFileFilterId = 39;
constexpr UINT kAddFromGalleryId = 142;
constexpr int kMessageLimit = 50;

// One step for one object, a group for several; then each is selected, the last one left
// in editing with keepEditing.
void AddNewObjectsWithUndo(ITextCreationView& view, std::vector<std::unique_ptr<CTextObject>> objects,
                           bool keepEditing, UINT oneNameId, UINT severalNameId);
bool AddTextObjectWithFont(ITextCreationView& view, CPoint point, CSize size, bool keepEditing,
                           const QString& fontSpec);
bool AddNewTextObject(ITextCreationView& view, CPoint point, CSize size, bool keepEditing);
// The chosen files cascade from the point, ten to a column; unreadable ones are reported
// by the loader and skipped. True when at least one was read.
bool ImportTextFiles(ITextCreationView& view, CPoint point, bool allowSeveral, ITextCreationDialogs& dialogs);
bool IsTextFileName(const QString& path);
bool AddTextObjectFromFile(ITextCreationView& view, CPoint point, const QString& path);
bool AddTextObjectFromData(ITextCreationView& view, CPoint point, const QMimeData* data);

// The letter pictures of the message laid side by side (a non-letter leaves the gap of
// "i.bmp"; a letter without a readable picture leaves a gap too), white made clear over
// white. Null when the message holds no letter with a picture.
QImage ComposeGraphicalAlphabet(const QString& folder, const QString& message);
bool AddGraphicalAlphabetText(ITextCreationView& view, CPoint point, const QString& folder,
                              ITextCreationDialogs& dialogs);

} // namespace text_creation
