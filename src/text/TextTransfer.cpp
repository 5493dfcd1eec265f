// Text in and out of a text object through transfer data: the edited text's Cut, Copy
// and Paste, data dropped into it, and new text objects made from data.
//
// Formats: "text/rtf" (and "application/rtf") carry the RTF of our codec, "text/plain"
// the text with "\n" line ends, "text/uri-list" a URL that a new text object links its
// whole text to. A picture becomes an embedded item of the text; data that offers only
// HTML is pasted as its plain text. Pasting never changes the clipboard.
#include "text/TextObject.h"

#include "objects/HyperLink.h"
#include "text/FontCatalog.h"
#include "text/RichTextEngine.h"
#include "text/TextFormat.h"
#include "text/TextLinkMgr.h"

#include <QBuffer>
#include <QImage>
#include <QMimeData>
#include <QTextDocumentFragment>
#include <QUrl>

namespace {

const QString kRtfMime = QStringLiteral("text/rtf");
const QString kRtfMimeAlt = QStringLiteral("application/rtf");

QByteArray RtfOf(const QMimeData* data)
{
    if (data->hasFormat(kRtfMime))
        return data->data(kRtfMime);
    if (data->hasFormat(kRtfMimeAlt))
        return data->data(kRtfMimeAlt);
    return {};
}

// An embedded item holding the picture as a PNG picture group.
CRtfObject PictureItem(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const int w = image.width();
    const int h = image.height();
    constexpr int kTwipsPerPixel = 15;
    QByteArray group = "{\\pict\\pngblip\\picw" + QByteArray::number(w) + "\\pich" + QByteArray::number(h) +
                       "\\picwgoal" + QByteArray::number(w * kTwipsPerPixel) + "\\pichgoal" +
                       QByteArray::number(h * kTwipsPerPixel) + "\n";
    const QByteArray hex = png.toHex();
    for (qsizetype i = 0; i < hex.size(); i += 128)
        group += hex.mid(i, 128) + "\n";
    group += "}";
    CRtfObject item;
    item.groupBytes = group;
    item.picture = image;
    item.size = CSize(w, h);
    return item;
}

} // namespace

bool CTextObject::CanPasteFrom(const QMimeData* data)
{
    return data && (data->hasText() || data->hasFormat(kRtfMime) || data->hasFormat(kRtfMimeAlt));
}

std::unique_ptr<QMimeData> CTextObject::CopySelection() const
{
    auto data = std::make_unique<QMimeData>();
    if (!m_pEditCtrl)
        return data;
    const CHARRANGE sel = m_pEditCtrl->GetSel();
    const int length = m_pEditCtrl->GetTextLength();
    const int start = std::clamp<int>(sel.cpMin, 0, length);
    const int end = std::clamp<int>(sel.cpMax, start, length);
    // The selection's RTF: the whole text in a scratch engine, cut down to the selection.
    CRichTextEngine scratch;
    scratch.StreamInRtf(m_pEditCtrl->StreamOutRtf());
    scratch.SetSel(end, scratch.GetTextLength() + 1);
    scratch.ReplaceSel(QString());
    scratch.SetSel(0, start);
    scratch.ReplaceSel(QString());
    data->setData(kRtfMime, scratch.StreamOutRtf());
    QString text = m_pEditCtrl->GetTextRange(start, end);
    text.replace(u'\r', u'\n');
    text.replace(u'\v', u'\n');
    text.remove(QChar(rtf::kObjectChar));
    data->setText(text);
    return data;
}

std::unique_ptr<QMimeData> CTextObject::Cut()
{
    if (!m_pEditCtrl)
        return nullptr;
    const CHARRANGE sel = m_pEditCtrl->GetSel();
    if (sel.cpMin == sel.cpMax)
        return nullptr;
    RecordTextChange(0, nullptr, nullptr);
    std::unique_ptr<QMimeData> data = CopySelection();
    if (m_pLinkMgr)
        m_pLinkMgr->BeforeCut();
    m_pEditCtrl->ReplaceSel(QString());
    RequestResize();
    RecordTextChange(kCutTextNameId, nullptr, nullptr);
    return data;
}

bool CTextObject::InsertData(const QMimeData* data)
{
    if (!data || !m_pEditCtrl)
        return false;
    const QByteArray rtf = RtfOf(data);
    if (!rtf.isEmpty()) {
        m_pEditCtrl->StreamInRtf(rtf, true);
    } else if (data->hasText()) {
        m_pEditCtrl->ReplaceSel(data->text());
    } else if (data->hasImage()) {
        const QImage image = qvariant_cast<QImage>(data->imageData());
        if (image.isNull())
            return false;
        m_pEditCtrl->InsertObject(PictureItem(image));
    } else if (data->hasHtml()) {
        m_pEditCtrl->ReplaceSel(QTextDocumentFragment::fromHtml(data->html()).toPlainText());
    } else {
        return false;
    }
    return true;
}

void CTextObject::Paste(const QMimeData* data)
{
    if (!m_pEditCtrl || !data)
        return;
    m_bPasting = true;
    RecordTextChange(0, nullptr, nullptr);
    if (m_pLinkMgr)
        m_pLinkMgr->BeforePaste();
    const int start = std::min<int>(m_pEditCtrl->GetSel().cpMin, m_pEditCtrl->GetTextLength());
    // A link starting where the text goes in keeps its words: it moves, it does not grow.
    std::vector<CTextHyperLink*> following;
    for (int i = 0; m_pLinkMgr && i < m_pLinkMgr->GetCount(); ++i)
        if (m_pLinkMgr->GetAt(i)->m_cpMin == start)
            following.push_back(m_pLinkMgr->GetAt(i));
    if (InsertData(data)) {
        const int caret = m_pEditCtrl->GetSel().cpMax;
        for (CTextHyperLink* link : following)
            link->m_cpMin = std::min(link->m_cpMax, link->m_cpMin + (caret - start));
        // Pasted text takes no link look with it: only the links of this text look so.
        CHARFORMAT look;
        look.dwMask = CFM_LINK;
        m_pEditCtrl->GetCharFormat(start, caret, look);
        if (caret > start && (!(look.dwMask & CFM_LINK) || (look.dwEffects & CFE_LINK))) {
            m_pEditCtrl->SetSel(start, caret);
            ClearLinkLook();
            m_pEditCtrl->SetSel(caret, caret);
        }
    }
    RequestResize();
    RecordTextChange(kPasteTextNameId, nullptr, nullptr);
    m_bPasting = false;
}

bool CTextObject::LoadFromDataObject(const QMimeData* data, IFolioView* view)
{
    if (!data)
        return false;
    const QByteArray rtf = RtfOf(data);
    if (rtf.isEmpty() && !data->hasText())
        return false;
    CreateEditControl(view, GetPosition().left, GetPosition().top, 0, 0, nullptr);
    if (!rtf.isEmpty())
        m_pEditCtrl->StreamInRtf(rtf);
    else
        m_pEditCtrl->StreamInText(data->text());
    RequestResize();
    if (data->hasUrls() && !data->urls().isEmpty()) {
        const CHARRANGE keep = m_pEditCtrl->GetSel();
        const QString text = m_pEditCtrl->GetText();
        const QString target = data->urls().front().toString();
        std::unique_ptr<CHyperLink> link =
            EditHyperlink(GetPage(), this, target.isEmpty() ? text : target, text, QString(), false);
        if (link)
            SetLink(link.get());
        m_pEditCtrl->SetSel(keep.cpMin, keep.cpMax);
    }
    return true;
}

void CTextObject::SaveSelection()
{
    if (!m_pEditCtrl)
        return;
    m_dragEnterSel = m_pEditCtrl->GetSel();
    m_dragEnterSelType = m_pEditCtrl->GetSelectionType();
    m_bDragEnterSaved = true;
}

bool CTextObject::ApplyDroppedFont(const QString& fontSpec)
{
    if (!m_pEditCtrl || fontSpec.isEmpty())
        return false;
    const CHARRANGE sel = m_pEditCtrl->GetSel();
    CHARRANGE range = sel;
    if (m_bDragEnterSaved && m_dragEnterSelType != 0 && sel.cpMin == sel.cpMax &&
        m_dragEnterSel.cpMin <= sel.cpMin && sel.cpMin <= m_dragEnterSel.cpMax) {
        range = m_dragEnterSel;
    } else if (range.cpMin == range.cpMax) {
        ExtendRangeToWord(range);
    }
    m_bDragEnterSaved = false;
    m_pEditCtrl->SetSel(range.cpMin, range.cpMax);
    if (range.cpMin == range.cpMax)
        return false;
    CTextFormat format(CTextFormat::kFace);
    format.SetFace(ParseFontSpec(fontSpec).GetFace(), CTextFormat::kKnown);
    ApplyTextFormat(nullptr, format, false);
    return true;
}
