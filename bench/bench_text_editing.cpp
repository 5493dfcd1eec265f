// Typing into a text object in place, through the editor's key path: a page view edits a
// text of 20,000 characters (with links after the caret) and each iteration types 1,000
// characters into its middle (paragraphs of about 450 characters), one key event each, then closes the typing
// record.
//   TypeKey          - one key (the figure to hold under 5 ms);
//   CloseTypingRecord- recording the burst as one undo step (under 50 ms).
#include "documents/FolioDoc.h"
#include "editor/UndoManager.h"
#include "editor/ui/FolioView.h"
#include "objects/HyperLink.h"
#include "text/RichTextEngine.h"
#include "text/TextLinkMgr.h"
#include "text/TextObject.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>

#include <memory>

namespace {

constexpr int kTextLength = 20000;
constexpr int kTyped = 1000;

struct CEditedPage {
    CFolioDoc doc;
    std::unique_ptr<CFolioView> view;
    CTextObject* text = nullptr;

    CEditedPage()
    {
        CUndoManager::InstallAsPageHistory();
        doc.SetAutoResize(false);
        doc.SetPageSize(800, 4000);
        auto object = std::make_unique<CTextObject>(CRect(20, 20, 620, 52));
        object->SetDocument(&doc);
        object->CreateEditControl(nullptr, 20, 20, 600, 32, nullptr);
        QString body;
        // Paragraphs of about 450 characters.
        for (int n = 1; body.size() < kTextLength; ++n)
            body += n % 10 == 0 ? QStringLiteral("The quick brown fox jumps over the lazy dog.\r")
                                : QStringLiteral("The quick brown fox jumps over the lazy dog. ");
        body.truncate(kTextLength);
        object->SetPlainText(body, nullptr);
        for (int i = 0; i < 20; ++i) {
            object->GetEditCtrl()->SetSel(kTextLength / 2 + 500 * i, kTextLength / 2 + 500 * i + 5);
            auto link = std::make_unique<CHyperLink>();
            link->SetURL(QStringLiteral("http://example.com/"));
            object->GetLinkMgr()->AddLink(std::move(link), false);
        }
        text = object.get();
        doc.AddObject(std::move(object));
        view = std::make_unique<CFolioView>(&doc);
        view->resize(800, 600);
        view->OnInitialUpdate();
        view->OnActivateView(true);
        view->ActivateTextEdit(text);
        view->SetEditSel(kTextLength / 2, kTextLength / 2);
    }

    void TypeKey(char c)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString(QChar(c)));
        QApplication::sendEvent(view->GetEditCtrl(), &press);
    }
};

void TypeKey(benchmark::State& state)
{
    CEditedPage page;
    int typed = 0;
    for (auto _ : state) {
        page.TypeKey('a' + typed % 26);
        if (++typed == kTyped) {
            state.PauseTiming();
            page.text->CloseTypingRecord();
            typed = 0;
            state.ResumeTiming();
        }
    }
    state.counters["length"] = page.text->GetEditCtrl()->GetTextLength();
}
BENCHMARK(TypeKey)->Unit(benchmark::kMillisecond)->Iterations(kTyped);

void CloseTypingRecord(benchmark::State& state)
{
    CEditedPage page;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kTyped; ++i)
            page.TypeKey('a' + i % 26);
        state.ResumeTiming();
        page.text->CloseTypingRecord();
    }
}
BENCHMARK(CloseTypingRecord)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
