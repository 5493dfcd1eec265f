// Pictures onto a page: from files (several at once, cascaded), from a scanner, and from
// pasted or dropped picture data. Every insertion is one step of the page's history and
// leaves the new objects selected; a page background takes the first picture instead.
#pragma once

#include "objects/DrawRect.h"

#include "common/ContentProps.h"
#include "platform/Geometry.h"
#include "platform/Types.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class CGraphicObject;
class CPageSelection;
class IScanner;
class QMimeData;

namespace insert_pictures {

// Names of the history steps.
constexpr UINT kInsertOneId = 9;        // "Insert graphic object"
constexpr UINT kInsertManyId = 10;      // "Insert graphic objects"
constexpr UINT kSetBackgroundId = 141;  // "Set Background"
constexpr UINT kPasteOneId = 15;        // "Paste graphic object"
constexpr UINT kPasteManyId = 16;       // "Paste graphic objects"
constexpr UINT kPasteBackgroundId = 17; // "Paste background"
// Where a scanned picture starts.
constexpr CPoint kScanOrigin{10, 10};

// What the open-file dialog gives: the chosen paths in order, none when cancelled.
class IPictureFileChooser {
  public:
    virtual ~IPictureFileChooser() = default;
    virtual QStringList ChoosePictureFiles(bool multiple) = 0;
};

} // namespace insert_pictures

// Puts the objects on the selection's page as one history step (named oneId for one
// object, manyId for several) and selects them; with the background kind the first
// becomes the page background (step backgroundId) and the selection stays. False when
// there is nothing to insert or no page.
bool InsertGraphicObjects(CPageSelection& selection, const CContentProps& props,
                          std::vector<std::unique_ptr<CGraphicObject>> objects, UINT oneId, UINT manyId,
                          UINT backgroundId);

// The files, cascaded from the origin; a file that cannot be read is reported and left
// out. True when at least one picture was inserted.
bool InsertPicturesFromPaths(CPageSelection& selection, const CContentProps& props, const CPoint& origin,
                             const QStringList& paths);
// The same with the files the chooser gives (several when multiple is set).
bool InsertPicturesFromFiles(CPageSelection& selection, const CContentProps& props, const CPoint& origin,
                             bool multiple, insert_pictures::IPictureFileChooser& chooser);
// One file at the point (a file dropped on the page).
bool InsertPictureFromFile(CPageSelection& selection, const CContentProps& props, const CPoint& point,
                           const QString& path);
// A picture of the data at the point, as a paste step; nothing is shown when there is
// none.
bool PastePicture(CPageSelection& selection, const CContentProps& props, const CPoint& point,
                  const QMimeData* data);
// A picture from the scanner, at (10, 10) whatever the point.
bool InsertPictureFromScan(CPageSelection& selection, const CContentProps& props, IScanner& scanner);
