// CFOFontDialog: the Font dialog of text formatting, opened over the format of the
// selection. It offers the faces text objects may use, the four styles and the sizes 8 to
// 72 points; no effects (underline, strikeout, colour: the toolbar and the format
// commands have those). A part of the selection that is mixed (two faces, two sizes,
// bold or italic in part) opens with nothing chosen in its list.
//
// The result names only what the user changed from what the dialog was opened with, so
// that a mixed part the user left alone stays mixed when it is applied: a new size for a
// selection in two faces keeps both faces and each run's style.
//
// CFontDialogService: the text layer's font dialog service over it.
#pragma once

#include "text/TextFormat.h"
#include "text/TextServices.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QListWidget;

class CFOFontDialog : public QDialog {
  public:
    static constexpr int kMinSize = 8;
    static constexpr int kMaxSize = 72;
    // Rows of the style list: bold * 2 + italic.
    enum Style { kRegular = 0, kItalic = 1, kBold = 2, kBoldItalic = 3 };

    CFOFontDialog(const CTextFormat& format, QWidget* parent = nullptr);

    // What changed from the opening format: a record whose mask holds only the changed
    // face, size and style; an empty mask when nothing changed.
    CTextFormat GetResult() const;

    QListWidget* FaceList() const { return m_pFaces; }
    QListWidget* StyleList() const { return m_pStyles; }
    QComboBox* SizeBox() const { return m_pSize; }
    QDialogButtonBox* Buttons() const { return m_pButtons; }

  private:
    // The typed size, or 0 when the box is empty or holds no size of the range.
    int ChosenSize() const;
    void UpdateSample();

    QString m_strFace; // the opening face; empty when mixed or unknown
    int m_nSize = 0;   // the opening size; 0 when mixed or unknown
    int m_nStyle = -1; // the opening style row; -1 when mixed or unknown
    QListWidget* m_pFaces = nullptr;
    QListWidget* m_pStyles = nullptr;
    QComboBox* m_pSize = nullptr;
    QLabel* m_pSample = nullptr;
    QDialogButtonBox* m_pButtons = nullptr;
};

class CFontDialogService : public text_services::IFontDialog {
  public:
    // Runs the dialog and gives its result; exec() unless replaced (tests answer it).
    using Runner = std::function<int(CFOFontDialog&)>;
    explicit CFontDialogService(Runner runner = {}) : m_runner(std::move(runner)) {}

    // OK with a change: format becomes the changes alone. False when cancelled or when
    // nothing was changed.
    bool Run(CTextFormat& format, QWidget* parent) override;

  private:
    Runner m_runner;
};
