/*
 * Builds and drives the progress window of a running site build, and offers it to the build as a
 * service. The service object registers itself on construction and hands out a new progress object
 * on request; that object owns one dialog and shows it straight away. Text, range and step calls
 * pass through to the dialog's labels and bar. In the other direction, a Cancel click is delivered
 * while pending events are processed, ends in the confirmation question, and leaves its answer in
 * a flag that the caller has to poll.
 */
#include "documents/ui/BuildSiteDlg.h"

#include "objects/ui/DialogUnits.h"
#include "platform/StringTable.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

namespace {

constexpr UINT kIdsConfirmCancel = 285;
// The bar's bounds are 16-bit values.
constexpr int kMaxBound = 0x7FFF;

// The window's layout in dialog units.
constexpr int kWidth = 309;
// The bar ends at 108 + 14 = 122 units, and a 7-unit margin below it gives 129.
constexpr int kHeight = 129;

QRect Units(const QWidget& dialog, int x, int y, int width, int height)
{
    const QSize origin = dialog_units::ToPixels(dialog, x, y);
    const QSize size = dialog_units::ToPixels(dialog, width, height);
    return {origin.width(), origin.height(), size.width(), size.height()};
}

bool AskWithMessageBox(QWidget* parent)
{
    return QMessageBox::question(parent, QCoreApplication::applicationName(), LoadString(kIdsConfirmCancel),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

} // namespace

// The order of the layout matters: the first text fixes where Cancel may start, Cancel's right
// edge fixes how far the box, the lines and the bar reach, and that edge plus a margin gives the
// window's width.
CBuildSiteDlg::CBuildSiteDlg(QWidget* owner) : QDialog(nullptr), m_pOwner(owner), m_confirm(AskWithMessageBox)
{
    // A caption without a system menu or a close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(tr("Building Site"));
    setWindowModality(Qt::ApplicationModal);

    // The layout's widths were made for a narrower font: a fixed text is never cut, and
    // the window grows with its first line.
    const auto place = [this](QWidget* widget, int x, int y, int width, int height) {
        QRect r = Units(*this, x, y, width, height);
        r.setWidth(std::max(r.width(), widget->sizeHint().width()));
        widget->setGeometry(r);
    };
    const int margin = dialog_units::ToPixels(*this, 7, 7).width();

    auto* intro = new QLabel(tr("Please wait while your web site is being built on your local drive."), this);
    intro->setObjectName(QStringLiteral("static1125"));
    place(intro, 7, 7, 216, 8);

    m_pCancel = new QPushButton(tr("Cancel"), this);
    QRect cancel = Units(*this, 252, 7, 50, 14);
    // QRect::right() is the last pixel inside, hence the + 1. With a text ending at pixel 309 and
    // a margin of 10, Cancel starts no further left than 320.
    cancel.moveLeft(std::max(cancel.left(), intro->geometry().right() + 1 + margin));
    m_pCancel->setGeometry(cancel);
    m_pCancel->setDefault(true);
    connect(m_pCancel, &QPushButton::clicked, this, &CBuildSiteDlg::reject);
    const int right = cancel.right() + 1;

    auto* happening = new QLabel(tr("What's Happening"), this);
    place(happening, 7, 23, 60, 8);
    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("group1122"));
    QRect box = Units(*this, 7, 28, 295, 60);
    box.setRight(right - 1);
    group->setGeometry(box);
    // The caption label was created first and overlaps the box's top edge (23 to 31 against 28),
    // so the box goes behind it to keep the caption visible.
    group->lower();

    const int lineTops[3] = {39, 56, 73};
    const char* const lineNames[3] = {"static1134", "static1135", "static1191"};
    for (int i = 0; i < 3; ++i) {
        m_pLines[i] = new QLabel(this);
        m_pLines[i]->setObjectName(QString::fromLatin1(lineNames[i]));
        QRect line = Units(*this, 13, lineTops[i], 284, 11);
        // Leaves the same gap on the right as on the left, even when the box was widened.
        line.setRight(box.right() - (line.left() - box.left()));
        m_pLines[i]->setGeometry(line);
    }

    auto* overall = new QLabel(tr("Overall Progress"), this);
    place(overall, 7, 98, 52, 8);
    m_pBar = new QProgressBar(this);
    m_pBar->setObjectName(QStringLiteral("progress1133"));
    m_pBar->setTextVisible(false);
    QRect bar = Units(*this, 7, 108, 295, 14);
    bar.setRight(right - 1);
    m_pBar->setGeometry(bar);

    const QSize size = dialog_units::ToPixels(*this, kWidth, kHeight);
    setFixedSize(std::max(size.width(), right + margin), size.height());
}

bool CBuildSiteDlg::Create()
{
    ResetControls();
    show();
    return true;
}

void CBuildSiteDlg::ResetControls()
{
    for (QLabel* line : m_pLines)
        line->clear();
    SetRange(0, 100, 1);
    m_bCancelled = false;
}

void CBuildSiteDlg::SetText1(const QString& text)
{
    m_pLines[0]->setText(text);
}

void CBuildSiteDlg::SetText2(const QString& text)
{
    m_pLines[1]->setText(text);
}

void CBuildSiteDlg::SetText3(const QString& text)
{
    m_pLines[2]->setText(text);
}

QString CBuildSiteDlg::GetText(int line) const
{
    // Lines count from 1 here; a number outside 1 to 3 gives an empty string.
    return line >= 1 && line <= 3 ? m_pLines[line - 1]->text() : QString();
}

void CBuildSiteDlg::SetRange(int lower, int upper, int step)
{
    if (!m_pBar)
        return;
    // Bounds beyond 16 bits are held at the largest, so a long build's bar stays whole.
    m_pBar->setRange(std::clamp(lower, 0, kMaxBound), std::clamp(upper, 0, kMaxBound));
    // Every new range starts the bar again from its lower bound.
    m_pBar->setValue(m_pBar->minimum());
    m_nStep = step;
}

void CBuildSiteDlg::StepIt()
{
    if (!m_pBar)
        return;
    // The bar wraps to its start once it is full, as a stepped bar does.
    int value = m_pBar->value() + m_nStep;
    // Reaching the maximum exactly still shows a full bar. With 0 to 100, a value of 90 and a step
    // of 30, 120 becomes 20.
    if (value > m_pBar->maximum())
        value = m_pBar->minimum() + (value - m_pBar->maximum());
    m_pBar->setValue(value);
}

void CBuildSiteDlg::reject()
{
    // The base class's reject is not called, since it would hide the window. An empty question
    // function counts as No.
    m_bCancelled = m_confirm && m_confirm(this);
}

CBuildSiteDlgProgress::CBuildSiteDlgProgress()
{
    m_dialog.Create();
}

void CBuildSiteDlgProgress::ProcessPendingEvents()
{
    // The build occupies the user-interface thread, so repaints and Cancel clicks get through only
    // when this is called.
    QCoreApplication::processEvents();
}

CBuildSiteProgress::CBuildSiteProgress()
{
    build_services::InstallBuildProgress(this);
}

CBuildSiteProgress::~CBuildSiteProgress()
{
    // The service was registered by plain pointer, so it must be withdrawn before the object goes.
    build_services::InstallBuildProgress(nullptr);
}

std::unique_ptr<build_services::IBuildProgress> CBuildSiteProgress::CreateBuildProgress()
{
    return std::make_unique<CBuildSiteDlgProgress>();
}
