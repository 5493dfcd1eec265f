// The program's string table: message texts by id, read once from the resource
// ":/strings.tsv" (id, a TAB, the text; "\n", "\t" and "\\" escapes).
#pragma once

#include "platform/Types.h"

#include <QList>
#include <QString>

// The text of an id; empty when the table has none.
QString LoadString(UINT id);

// The text of an id into out; false (and out empty) when the table has none.
bool LoadString(UINT id, QString& out);

namespace string_table {

// Parses table text; lines that are not "id<TAB>text" are skipped. Later lines win.
// Exposed for tests of the format.
struct Entry {
    UINT id = 0;
    QString text;
};
QList<Entry> Parse(const QString& tableText);

} // namespace string_table
