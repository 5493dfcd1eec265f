// The main window's toolbars and status bar.
// - CMyToolBar: a toolbar built from a button resource (command ids, 0 a separator), with
//   20 x 20 pictures drawn from the program's SVG files and the tool tip after the newline
//   of each command's prompt. Its buttons run the frame's commands and show their state.
// - CFormatToolBar: the text format toolbar: the font-name box, the font-size box, then
//   the buttons of its resource. Bold, Italic and Underline are handled here before any
//   other command target. The text of the active page view is reached through
//   ITextFormatSeam; without one the toolbar stays disabled.
// - CMyStatusBar: the prompt pane, a pane for the preview's address, and the Caps, Num
//   and Scroll Lock indicators.
#pragma once

#include "platform/Types.h"

#include <QColor>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QStatusBar>
#include <QToolBar>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QAction;
struct SCommandHandler;

namespace toolbar_resources {

enum : UINT { kMainToolBar = 275, kPreviewToolBar = 276, kFormatToolBar = 439 };
enum : UINT { kMainToolBarId = 59392, kStatusBarId = 59393, kFormatToolBarId = 59647 };
constexpr int kButtonSize = 20;

// The button ids of a toolbar resource in order (0: a separator); empty for an unknown one.
const std::vector<UINT>& Buttons(UINT resource);
// The button's picture at 20 x 20; null when the program has none.
QIcon Icon(UINT id);
// The part after the first newline of the command's prompt (all of it without one); the
// menu text without its key when the command has no prompt.
QString ToolTip(UINT id);

} // namespace toolbar_resources

class CMyToolBar : public QToolBar {
    Q_OBJECT
  public:
    // actions: the frame's action of a command id (its state is mirrored); run: runs a
    // command from a button.
    CMyToolBar(const QString& title, UINT resource, std::function<QAction*(UINT)> actions,
               std::function<void(UINT)> run, QWidget* parent);

    // The button's action, nullptr for an id the toolbar does not hold.
    QAction* ButtonAction(UINT id) const;
    // Ids of the buttons (0 for a separator) in toolbar order.
    std::vector<UINT> ButtonOrder() const;

  private:
    std::map<UINT, QAction*> m_buttons;
};

// ---- The format toolbar ----

// The character format of a text selection: per attribute a state (-1 unset, 0 off, 1 on
// or known, 2 mixed) and its value. The mask says which attributes count.
struct SSelectionFormat {
    enum : int { kBold = 1, kItalic = 2, kUnderline = 4, kFace = 0x10, kSize = 0x20 };
    int mask = 0;
    int bold = -1;
    int italic = -1;
    int underline = -1;
    int faceState = -1;
    QString face;
    int sizeState = -1;
    int size = 0; // points

    int StateOf(int attribute) const
    {
        return attribute == kBold        ? bold
               : attribute == kItalic    ? italic
               : attribute == kUnderline ? underline
                                         : -1;
    }
};

// One entry of the font catalogue as the name box shows it.
struct SFontEntry {
    QString face;
    QColor color; // the entry's display colour
};

// What the format toolbar asks of the text of the active page view.
class ITextFormatSeam {
  public:
    virtual ~ITextFormatSeam() = default;
    // Fills the attributes of the mask from the selection; false when there is no page
    // view with a text selection to read (everything stays unset).
    virtual bool GetSelectionFormat(SSelectionFormat& format) = 0;
    // Applies the attributes of the mask to the selection.
    virtual void ApplyToSelection(const SSelectionFormat& format) = 0;
    // The font catalogue, in its order.
    virtual std::vector<SFontEntry> FontNames() = 0;
};

class CFormatToolBar;

// The two boxes' common keys: Tab applies and moves to the other box, Enter applies,
// Escape closes the list and shows the selection's value again, Up and Down open the list.
class CMyComboBox : public QComboBox {
    Q_OBJECT
  public:
    CMyComboBox(CFormatToolBar& toolbar, QWidget* parent);
    virtual void UpdateFromSelection(const SSelectionFormat& format) = 0;
    virtual void Apply() = 0;
    virtual void Revert() = 0;
    void SetPartner(CMyComboBox* other) { m_partner = other; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    CFormatToolBar& m_toolbar;

  private:
    CMyComboBox* m_partner = nullptr;
};

class CFontNameCombo : public CMyComboBox {
    Q_OBJECT
  public:
    CFontNameCombo(CFormatToolBar& toolbar, QWidget* parent);
    void Fill(const std::vector<SFontEntry>& fonts, int itemHeight);
    void UpdateFromSelection(const SSelectionFormat& format) override;
    void Apply() override;
    void Revert() override;
};

class CFontSizeCombo : public CMyComboBox {
    Q_OBJECT
  public:
    static constexpr int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

    CFontSizeCombo(CFormatToolBar& toolbar, QWidget* parent);
    // The size the box holds (0 for none) and the index of the item showing it (-1).
    void GetSize(int& index, int& size) const;
    void UpdateFromSelection(const SSelectionFormat& format) override;
    void Apply() override;
    void Revert() override;
};

class CFormatToolBar : public CMyToolBar {
    Q_OBJECT
  public:
    static constexpr UINT kNameBoxId = 1284;
    static constexpr UINT kSizeBoxId = 1283;
    enum : UINT { kBold = 33026, kItalic = 33027, kUnderline = 33028 };

    CFormatToolBar(const QString& title, std::function<QAction*(UINT)> actions, std::function<void(UINT)> run,
                   QWidget* parent);
    ~CFormatToolBar() override;

    // The text of the active page view (not owned; nullptr: none, the toolbar is disabled).
    void SetSeam(ITextFormatSeam* seam);
    ITextFormatSeam* Seam() const { return m_seam; }

    // The toolbar's own command handlers, asked before every other target; nullptr when
    // the id is not one of them.
    const SCommandHandler* Route(UINT id) const;
    // The idle update of the boxes; a box with the focus is left alone.
    void UpdateFromSelection();
    // The new checked state of a style button; false when the button is disabled.
    bool GetNewToggleState(UINT id, bool& state) const;

    CFontNameCombo* NameBox() const { return m_nameBox; }
    CFontSizeCombo* SizeBox() const { return m_sizeBox; }

    // Reads the selection's format for the mask; false without a seam or selection.
    bool ReadSelection(SSelectionFormat& format) const;
    void Apply(const SSelectionFormat& format) const;

  private:
    void OnStyle(UINT id, int attribute);

    ITextFormatSeam* m_seam = nullptr;
    QFont m_font;
    CFontNameCombo* m_nameBox;
    CFontSizeCombo* m_sizeBox;
    std::map<UINT, std::unique_ptr<SCommandHandler>> m_handlers;
    bool m_bFromButton = false;
    // The checked state each style button was given by the last update (a key toggles
    // the command's action before it runs, so the action cannot tell).
    std::map<UINT, bool> m_checked;
};

// ---- The status bar ----

class CMyStatusBar : public QStatusBar {
    Q_OBJECT
  public:
    explicit CMyStatusBar(QWidget* parent);
    // The preview's current address, in its own pane before the indicators.
    void SetAddressText(const QString& text);
    QString AddressText() const { return m_page->text(); }
    // Reads the lock keys again (blank where the display cannot tell).
    void UpdateIndicators();
    QString IndicatorText(int n) const { return m_indicators[n]->text(); }

  private:
    QLabel* m_page;
    QLabel* m_indicators[3];
};

// Which lock keys are on: bit 0 Caps, bit 1 Num, bit 2 Scroll; nothing where the display
// cannot tell.
std::optional<int> ReadLockKeys();
