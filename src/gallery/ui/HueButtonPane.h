// The hue strip: eight picture buttons that turn the hue of every item of the gallery in
// steps of 45 degrees (button i gives i * 45 and shows its picture turned so), the
// button of the current hue disabled; and the parent-folder pane, one button that leaves
// the sub-folder shown for the folder above, enabled only below the top level.
#pragma once

#include "gallery/ui/BitmapButton.h"
#include "gallery/ui/BrowserPane.h"

#include <memory>
#include <vector>

// Button sizes, from the pictures "HUE_BTNU" and "PARENT_FLDRU" (read once).
CSize GetHueButtonSize();
CSize GetParentFolderButtonSize();

// The size a strip of n buttons asks for: one row, or two columns. The request uses a
// pitch of one and a half buttons, more than the 3-pixel spacing the buttons get.
CSize GetHueStripSizeFor(bool twoColumns, int count = 8);

class CHueButtonPane : public CRectPane {
  public:
    static constexpr int kButtonCount = 8;
    static constexpr int kSpacing = 3;
    static constexpr UINT kPromptString = 1136;

    explicit CHueButtonPane(CBrowserHueTarget* target) : m_pTarget(target) {}
    ~CHueButtonPane() override;
    CHueButtonPane(const CHueButtonPane&) = delete;
    CHueButtonPane& operator=(const CHueButtonPane&) = delete;

    // A click on button i sets the hue i * 360 / count.
    bool OnCmdMsg(UINT id, int code) override;
    bool GetPrompt(QWidget* window, CPoint screenPoint, QString& text) override;
    // Makes the buttons (a button that cannot be made is left out); count control ids.
    int Create(QWidget* parent, CPoint origin, int firstId) override;
    void Destroy() override;
    // Disables the button of the current hue.
    void Refresh(int item, int hint) override;
    int GetPaneType() override { return kPaneHueStrip; }

    // The top-left corner of button i.
    virtual CPoint GetButtonPos(CPoint origin, int i) = 0;

    // nullptr for a button that was not made.
    CBitmapButton* GetButton(int i) const { return m_buttons[size_t(i)].get(); }

  protected:
    CBrowserHueTarget* m_pTarget; // not owned
    int m_nCount = kButtonCount;
    std::vector<std::unique_ptr<CBitmapButton>> m_buttons;
};

class CHueButtonRow final : public CHueButtonPane {
  public:
    using CHueButtonPane::CHueButtonPane;
    CPoint GetButtonPos(CPoint origin, int i) override;
};

class CHueButtonColumns final : public CHueButtonPane {
  public:
    using CHueButtonPane::CHueButtonPane;
    CPoint GetButtonPos(CPoint origin, int i) override;
};

class CParentFolderPane final : public CRectPane {
  public:
    static constexpr UINT kPromptString = 1039;

    explicit CParentFolderPane(CBrowserFolderNav* nav) : m_pNav(nav) {}
    ~CParentFolderPane() override;
    CParentFolderPane(const CParentFolderPane&) = delete;
    CParentFolderPane& operator=(const CParentFolderPane&) = delete;

    // The button's click goes up one level.
    bool OnCmdMsg(UINT id, int code) override;
    bool GetPrompt(QWidget* window, CPoint screenPoint, QString& text) override;
    // true when the button was made (one control id).
    int Create(QWidget* parent, CPoint origin, int firstId) override;
    void Destroy() override;
    // Enabled only in a sub-folder.
    void Refresh(int item, int hint) override;
    int GetPaneType() override { return kPaneParentFolder; }

    CBitmapButton* GetButton() const { return m_button.get(); }

  private:
    std::unique_ptr<CBitmapButton> m_button;
    CBrowserFolderNav* m_pNav; // not owned
};
