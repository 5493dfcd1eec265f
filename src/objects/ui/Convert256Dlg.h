// CConvert256Dlg: reduces one picture object to 256 colours, the reduced copy shown
// beside the original. The object takes the copy only on OK. The copy is made when the
// dialog is shown and at every click of a check box, never while painting.
#pragma once

#include <QDialog>
#include <memory>

class CGraphicObject;
class QCheckBox;
class QFrame;

class CConvert256Dlg : public QDialog {
    Q_OBJECT
  public:
    // The object is not owned and must outlive the dialog.
    explicit CConvert256Dlg(CGraphicObject* object, QWidget* parent = nullptr);
    ~CConvert256Dlg() override;

    // The reduced copy; nullptr before the first one or when the picture cannot be reduced.
    CGraphicObject* GetPreview() const { return m_pPreview.get(); }
    QCheckBox* DitherBox() const { return m_dither; }
    QCheckBox* NetscapeBox() const { return m_netscape; }
    // Where the reduced copy and the original are shown.
    QFrame* PreviewFrame() const { return m_previewFrame; }
    QFrame* OriginalFrame() const { return m_originalFrame; }

    // Makes the reduced copy again from the object's picture; false without one.
    bool RebuildPreview();

    void accept() override;
    void reject() override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    CGraphicObject* m_pObject;
    std::unique_ptr<CGraphicObject> m_pPreview;
    QCheckBox* m_dither;
    QCheckBox* m_netscape;
    QFrame* m_previewFrame;
    QFrame* m_originalFrame;
};
