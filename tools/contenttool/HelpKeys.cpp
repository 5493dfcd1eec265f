// Help/keys.html: the help's keyboard page, made from the program's own accelerator table
// and menus, so that it lists every key the program answers and names each command as
// its menu does.
#include "ContentTool.h"
#include "app/AppCommands.h"
#include "platform/Exceptions.h"

#include <QFile>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>
#include <map>
#include <stdexcept>

namespace {

using namespace app_commands;

// Where a command stands in the page window's menus, "Object > Align"; empty when in none.
bool FindInMenu(const std::vector<SMenuItem>& items, UINT id, QStringList& path)
{
    // Searches depth first in menu order, so the first match wins. A submenu's title is pushed
    // before its items are searched and popped again if the id is not among them. On success the
    // path therefore holds the enclosing submenu titles, outermost first, without the command's
    // own text; on failure it is as the caller passed it.
    for (const SMenuItem& item : items) {
        if (item.id == id)
            return true;
        if (!item.items.empty()) {
            path.append(PlainMenuText(item.text));
            if (FindInMenu(item.items, id, path))
                return true;
            path.removeLast();
        }
    }
    return false;
}

QString Escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

} // namespace

// Sorts the accelerators into groups, joining the keys of one command, then turns the groups into
// HTML and writes the file. The disk is not touched until the whole text is ready, so an unknown
// command leaves an existing page as it was.
void WriteHelpKeys(const QDir& contentRoot)
{
    // The menus of a page window hold nearly every command; the frame's the rest.
    std::vector<SMenuItem> menus = MenuResource(kPageMenu);
    // This goes by position, not by name: the Debug menu has to stay the last one of the resource.
    menus.pop_back(); // not the Debug menu
    struct SRow {
        QString keys, command, menu;
    };
    // The group number is also the index into groupNames and, for menus, into menus, so these
    // lists must stay in step. With n menus, 0 to n-1 are the menus, n the windows' keys and n+1
    // the typing keys. A group comes into being only when a key falls into it, so a menu without
    // keys gets no heading.
    std::map<int, QList<SRow>> groups; // by the menu's position; keys in no menu last
    QStringList groupNames;
    for (const SMenuItem& top : menus)
        groupNames.append(PlainMenuText(top.text));
    // Keys of no menu: those of the windows, and those of the text being typed.
    const int windowGroup = static_cast<int>(groupNames.size());
    groupNames.append(QStringLiteral("Windows and help"));
    const int textGroup = static_cast<int>(groupNames.size());
    groupNames.append(QStringLiteral("Typing in a text object"));
    // indexOf gives -1 when no menu has exactly this title; the table below then uses the typing
    // group, so that no negative number is used as an index.
    const int objectGroup = static_cast<int>(groupNames.indexOf(QStringLiteral("Object")));
    // These are defaults only: a command that the search below finds in a menu goes to that menu's
    // group even if it is listed here. One that is neither found nor listed counts as a typing
    // key.
    const std::map<UINT, int> menuless = {{kMainToolbar, windowGroup},
                                          {kStatusBar, windowGroup},
                                          {kHelp, windowGroup},
                                          {kBringForward, objectGroup < 0 ? textGroup : objectGroup},
                                          {kSendBackward, objectGroup < 0 ? textGroup : objectGroup}};

    // The row's index within its group. The group need not be kept, because it depends on the
    // command's id alone and a second key leads to the same one. Rows are only appended, so the
    // indexes stay valid.
    std::map<UINT, int> rowOfCommand;
    for (const SAccelerator& accelerator : Accelerators()) {
        const QString keys = QKeySequence(accelerator.key).toString(QKeySequence::NativeText);
        const SCommand* command = FindCommand(accelerator.id);
        if (!command)
            throw std::runtime_error("an accelerator names a command the program does not know");
        QStringList path;
        const auto placed = menuless.find(accelerator.id);
        int group = placed == menuless.end() ? textGroup : placed->second;
        for (int i = 0; i < static_cast<int>(menus.size()); ++i) {
            path.clear();
            if (FindInMenu(menus[i].items, accelerator.id, path)) {
                // The search gives only submenu titles, so the menu's own title goes in front; for
                // an item directly in a menu it is the whole path.
                path.prepend(groupNames[i]);
                group = i;
                break;
            }
            path.clear();
        }
        // A command with two keys has one row.
        QList<SRow>& rows = groups[group];
        const auto known = rowOfCommand.find(accelerator.id);
        // With Ctrl+X in the row already, a second key Shift+Del makes it "Ctrl+X or Shift+Del",
        // in the order of the accelerator table.
        if (known != rowOfCommand.end()) {
            rows[known->second].keys += QStringLiteral(" or ") + keys;
            continue;
        }
        rowOfCommand[accelerator.id] = static_cast<int>(rows.size());
        rows.append({keys, PlainMenuText(command->text), path.join(QStringLiteral(" &gt; "))});
    }

    QString html;
    html += QStringLiteral(
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head><meta charset=\"utf-8\">"
        "<title>Keyboard shortcuts - Lattica Help</title>"
        "<link rel=\"stylesheet\" href=\"help.css\"></head>\n<body>\n"
        "<p class=\"nav\"><a href=\"index.html\">Lattica Help</a><a href=\"start.html\">Getting "
        "started</a><a href=\"pages.html\">Pages</a><a href=\"pictures.html\">Pictures</a><a "
        "href=\"text.html\">Text</a><a href=\"links.html\">Links</a><a "
        "href=\"galleries.html\">Galleries</a><a href=\"sounds.html\">Sounds</a><a "
        "href=\"publishing.html\">Publishing</a><a href=\"keys.html\">Keys</a></p>\n"
        "<h1>Keyboard shortcuts</h1>\n"
        "<p>These keys work in the page windows; the File, View and Help keys also "
        "work when no page is open. Keys for text work while you type in a text "
        "object.</p>\n");
    for (const auto& [group, rows] : groups) {
        html += QStringLiteral("<h2>%1</h2>\n<table class=\"keys\">\n"
                               "<tr><th>Keys</th><th>Command</th><th>Menu</th></tr>\n")
                    .arg(Escaped(groupNames[group]));
        for (const SRow& row : rows)
            html += QStringLiteral("<tr><td><kbd>%1</kbd></td><td>%2</td><td>%3</td></tr>\n")
                        .arg(Escaped(row.keys), Escaped(row.command), row.menu);
        html += QStringLiteral("</table>\n");
    }
    html += QStringLiteral("</body>\n</html>\n");

    if (!contentRoot.mkpath(QStringLiteral("Help")))
        throw CFileException(CFileException::genericException, contentRoot.filePath(QStringLiteral("Help")));
    QFile file(contentRoot.filePath(QStringLiteral("Help/keys.html")));
    // A failed open and a failed write, which returns -1, end alike in an exception that names the
    // file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(html.toUtf8()) < 0)
        throw CFileException(CFileException::genericException, file.fileName());
}
