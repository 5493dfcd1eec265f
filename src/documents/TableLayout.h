// CTableLayout: writes the objects of a page's HTML 3.2 file.
//
// The layout grid that places each object in a table cell is not there yet; until it is,
// the layout writes the objects one after the other from the bottom of the z-order up,
// each through its own HTML 3.2 writer, so the HTML 3.2 file is whole but for where its
// objects stand. The interface is the grid's: Build, then WriteTable.
#pragma once

#include <QString>

class CFolioDoc;
class CHTMLStream;

class CTableLayout {
  public:
    static constexpr int kBuildSucceeded = 0;
    static constexpr int kBuildFailed = 1;

    CTableLayout() = default;
    ~CTableLayout() { Reset(); }
    CTableLayout(const CTableLayout&) = delete;
    CTableLayout& operator=(const CTableLayout&) = delete;

    // Lays out the page's objects; a page of none builds nothing and succeeds.
    int Build(CFolioDoc* page);
    // Writes the objects laid out by the last successful Build; each takes the next object
    // number. Nothing without one. Write failures pass on.
    void WriteTable(CHTMLStream& out, const QString& mediaFolder, const QString& mediaAddress,
                    int& objectNumber);
    // Forgets the page and what was built.
    void Reset();

  private:
    CFolioDoc* m_pPage = nullptr; // not owned
    bool m_bBuilt = false;
};
