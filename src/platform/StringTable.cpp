/*
 * Turns the embedded table text into a hash that both LoadString overloads search. The first
 * lookup builds it through Table, LoadTable and Parse; later lookups reuse the same constant hash.
 * Parse drops malformed lines silently and keeps duplicate ids as separate entries, so it is the
 * insertion in LoadTable that lets a later line replace an earlier one.
 */
#include "platform/StringTable.h"

#include <QFile>
#include <QHash>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcStrings, "lattica.strings", QtWarningMsg)

// The resource lives in the static core library; registering it here keeps the
// linker from dropping it.
static void InitCoreResources()
{
    // Must be called from outside any namespace, because the macro declares a global function.
    Q_INIT_RESOURCE(resources);
}

namespace string_table {
namespace {

QString Unescape(QStringView s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        // A backslash that ends the text has nothing to escape and is kept.
        if (c != u'\\' || i + 1 == s.size()) {
            out += c;
            continue;
        }
        const QChar n = s[++i];
        if (n == u'n')
            out += u'\n';
        else if (n == u't')
            out += u'\t';
        else if (n == u'r')
            out += u'\r';
        else if (n == u'\\')
            out += u'\\';
        else {
            // Unknown escape: keep it as written.
            out += c;
            out += n;
        }
    }
    return out;
}

} // namespace

QList<Entry> Parse(const QString& tableText)
{
    QList<Entry> entries;
    const QStringList lines = tableText.split(u'\n');
    for (QString line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype tab = line.indexOf(u'\t');
        // Skips lines without a tab (-1) and lines with nothing before it (0).
        if (tab <= 0)
            continue;
        bool ok = false;
        const uint id = line.left(tab).trimmed().toUInt(&ok);
        if (!ok)
            continue;
        // Only the first tab separates, so further tabs stay in the text.
        entries.append({id, Unescape(QStringView(line).mid(tab + 1))});
    }
    return entries;
}

} // namespace string_table

namespace {

QHash<UINT, QString> LoadTable()
{
    InitCoreResources();
    QHash<UINT, QString> table;
    QFile file(QStringLiteral(":/strings.tsv"));
    // A missing resource leaves the table empty, and every lookup then fails quietly.
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcStrings) << "string table resource missing";
        return table;
    }
    for (const auto& e : string_table::Parse(QString::fromUtf8(file.readAll())))
        table.insert(e.id, e.text);
    return table;
}

const QHash<UINT, QString>& Table()
{
    static const QHash<UINT, QString> table = LoadTable();
    return table;
}

} // namespace

bool LoadString(UINT id, QString& out)
{
    const auto& table = Table();
    const auto it = table.constFind(id);
    if (it == table.constEnd()) {
        out.clear();
        return false;
    }
    out = *it;
    return true;
}

QString LoadString(UINT id)
{
    QString s;
    LoadString(id, s);
    return s;
}
