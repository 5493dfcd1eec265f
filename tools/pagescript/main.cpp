// pagescript: drives a page window offscreen from a script, as a user would, and saves the
// page. For trying out and showing the page editor without a display.
//
//   pagescript PAGE.pgv SCRIPT
//
// The page template is opened (or made when the file does not exist) in a page view of
// 800 x 600. Each line of the script is one step; blank lines and lines starting with
// "#" are skipped:
//   press|move|release|dclick X Y [alt] [shift] [ctrl]   a mouse step at a client point
//   type TEXT                                            the characters, one key each
//   key SEQ                                              one key combination ("Ctrl+E")
//   grab FILE.png                                        the window as it looks now
// Afterwards the page is saved back. Exit status 0, or 1 with a message on stderr.
#include "documents/FolioDoc.h"
#include "editor/KeyState.h"
#include "editor/UndoManager.h"
#include "editor/ui/FolioView.h"
#include "editor/ui/PageTools.h"
#include "platform/Exceptions.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QTest>
#include <QTextStream>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

int Fail(const QString& message)
{
    std::fprintf(stderr, "pagescript: %s\n", qPrintable(message));
    return 1;
}

struct SMouseStep {
    CPoint point;
    UINT flags = 0;
    bool alt = false;
};

std::optional<SMouseStep> ParseMouse(const QStringList& words)
{
    if (words.size() < 3)
        return std::nullopt;
    bool okX = false, okY = false;
    SMouseStep step;
    step.point = CPoint(words[1].toInt(&okX), words[2].toInt(&okY));
    if (!okX || !okY)
        return std::nullopt;
    for (int i = 3; i < words.size(); ++i) {
        const QString m = words[i].toLower();
        if (m == u"alt")
            step.alt = true;
        else if (m == u"shift")
            step.flags |= mouse_keys::kShift;
        else if (m == u"ctrl")
            step.flags |= mouse_keys::kControl;
        else
            return std::nullopt;
    }
    return step;
}

QWidget* KeyTarget(CFolioView& view)
{
    if (QWidget* editor = view.GetEditCtrl())
        return editor;
    return &view;
}

bool RunLine(CFolioView& view, const QString& line, QString& error)
{
    const QString command = line.section(u' ', 0, 0);
    const QString rest = line.section(u' ', 1);
    const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
    if (command == u"press" || command == u"move" || command == u"release" || command == u"dclick") {
        const std::optional<SMouseStep> step = ParseMouse(words);
        if (!step) {
            error = QStringLiteral("a mouse step needs X Y and at most alt, shift, ctrl");
            return false;
        }
        std::unique_ptr<CHeldKeys> alt =
            step->alt ? std::make_unique<CHeldKeys>(std::initializer_list<int>{Qt::Key_Alt}) : nullptr;
        const UINT held = step->flags | (command == u"release" ? 0 : mouse_keys::kLButton);
        if (command == u"press")
            view.OnLButtonDown(held, step->point);
        else if (command == u"move")
            view.OnMouseMove(held, step->point);
        else if (command == u"release")
            view.OnLButtonUp(held, step->point);
        else
            view.OnLButtonDblClk(held, step->point);
        return true;
    }
    if (command == u"type") {
        QTest::keyClicks(KeyTarget(view), rest);
        return true;
    }
    if (command == u"key") {
        const QKeySequence sequence(rest);
        if (sequence.isEmpty()) {
            error = QStringLiteral("not a key: ") + rest;
            return false;
        }
        const QKeyCombination combination = sequence[0];
        QTest::keyClick(KeyTarget(view), combination.key(), combination.keyboardModifiers());
        return true;
    }
    if (command == u"grab") {
        if (rest.isEmpty() || !view.grab().save(rest, "PNG")) {
            error = QStringLiteral("cannot write the picture ") + rest;
            return false;
        }
        return true;
    }
    error = QStringLiteral("unknown step: ") + command;
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return Fail(QStringLiteral("usage: pagescript PAGE.pgv SCRIPT"));
    const QString pagePath = args[1];
    QFile script(args[2]);
    if (!script.open(QIODevice::ReadOnly | QIODevice::Text))
        return Fail(QStringLiteral("cannot read the script ") + args[2]);

    CUndoManager::InstallAsPageHistory();
    auto page = std::make_unique<CFolioDoc>();
    try {
        if (QFileInfo::exists(pagePath) && !page->LoadFromFile(pagePath))
            return Fail(QStringLiteral("cannot open the page ") + pagePath);
    } catch (const CException& e) {
        return Fail(QStringLiteral("the page cannot be read: ") + e.GetErrorMessage());
    }
    auto view = std::make_unique<CFolioView>(page.get());
    view->resize(800, 600);
    view->show();
    view->OnInitialUpdate();
    view->OnActivateView(true);

    QTextStream in(&script);
    for (int number = 1; !in.atEnd(); ++number) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        QString error;
        if (!RunLine(*view, line, error))
            return Fail(QStringLiteral("line %1: %2").arg(number).arg(error));
        QApplication::processEvents();
    }
    view->EndTextEditing();
    try {
        page->SaveToFile(pagePath);
    } catch (const CException& e) {
        return Fail(QStringLiteral("the page cannot be saved: ") + e.GetErrorMessage());
    }
    view.reset();
    return 0;
}
