/*
 * Hands out undo histories from a replaceable factory, falling back to one that only remembers its
 * document when no factory is installed or the factory returns null.
 */
#include "documents/PageServices.h"

namespace page_services {
namespace {

// Holds nothing: a page without the editor has no history to keep.
class CEmptyUndoManager : public IUndoManager {
  public:
    void SetDocument(CFolioDoc* document) override { m_pDocument = document; }
    CFolioDoc* GetDocument() const override { return m_pDocument; }

  private:
    CFolioDoc* m_pDocument = nullptr;
};

UndoManagerFactory& Factory()
{
    // Built on first use, so a factory can be installed even during static initialisation.
    static UndoManagerFactory factory;
    return factory;
}

} // namespace

std::unique_ptr<IUndoManager> CreateUndoManager()
{
    if (const UndoManagerFactory& factory = Factory()) {
        if (std::unique_ptr<IUndoManager> made = factory())
            return made;
    }
    return std::make_unique<CEmptyUndoManager>();
}

void InstallUndoManagerFactory(UndoManagerFactory factory)
{
    Factory() = std::move(factory);
}

} // namespace page_services
