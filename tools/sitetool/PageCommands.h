// sitetool's page commands: a page of a site file (by number, from 1) copied as transfer
// data into a folder (one file per format), such a folder pasted onto a fresh page and
// described, the page saved as a BMP or printed to PDF, and a special effect applied at a
// page point before the page is saved as a BMP.
#pragma once

#include <QString>

namespace sitetool {

bool CopyPage(const QString& site, int page, const QString& folder, QString* error);
bool PasteFolder(const QString& folder, QString& out, QString* error);
bool PageGraphic(const QString& site, int page, const QString& bmp, QString* error);
bool PagePrint(const QString& site, int page, const QString& pdf, bool actualSize, QString* error);
bool PageEffect(const QString& site, int page, const QString& keyword, int x, int y, const QString& bmp,
                QString* error);

} // namespace sitetool
