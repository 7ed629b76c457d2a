/*
 * Builds the warning as rows of fixed width: an icon with a line of text, the channel summary, a
 * second line and the two buttons. The constructor creates the controls while both labels are
 * still empty; their texts come from outside through the public members. showEvent then lays the
 * rows out again for the final texts, and both buttons and reject() end in done() with IDYES or
 * IDNO.
 */
#include "app/channels/warn_channel.h"

#include "app/channels/channel_usage_frames.h"
#include "app/channels/dialog_buttons.h"
#include "app/controls/std_controls.h"
#include "foundation/form_placement.h"
#include "foundation/prompt.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QStyle>

namespace {

constexpr int kClientWidth = 480;
constexpr int kSummaryHeight = 160;
constexpr int kButtonPanelHeight = 41;

} // namespace

TFormWarnChannel::TFormWarnChannel(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                         | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FormWarnChannel"));
    setWindowTitle(QStringLiteral("Channel In Use"));

    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    ImageWarning = new QLabel(this);
    ImageWarning->setObjectName(QStringLiteral("ImageWarning"));
    ImageWarning->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(iconSize));
    ImageWarning->setGeometry(12, 12, iconSize, iconSize);

    LabelFirstLine = new QLabel(this);
    LabelFirstLine->setObjectName(QStringLiteral("LabelFirstLine"));
    PanelSummary = new QWidget(this);
    PanelSummary->setObjectName(QStringLiteral("PanelSummary"));
    auto* panelLayout = new QHBoxLayout(PanelSummary);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    // m_summary owns the frame and UsedSummary is only a plain pointer to it, so nobody else may
    // delete it. As a member it is destroyed before the QDialog base deletes the remaining child
    // widgets.
    m_summary = GetChannelUsageFrames().CreateSummaryFrame(PanelSummary);
    UsedSummary = m_summary.get();
    UsedSummary->Widget()->setObjectName(QStringLiteral("UsedSummary"));
    panelLayout->addWidget(UsedSummary->Widget());
    LabelSecondLine = new QLabel(this);
    LabelSecondLine->setObjectName(QStringLiteral("LabelSecondLine"));
    LabelSecondLine->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    ButtonPanel = new QWidget(this);
    ButtonPanel->setObjectName(QStringLiteral("ButtonPanel"));
    auto* buttons = new QHBoxLayout(ButtonPanel);
    buttons->setContentsMargins(8, 9, 8, 9);
    buttons->addStretch(1);
    ButtonYes = MakeDialogButton(QStringLiteral("&Yes"), "ButtonYes", ButtonPanel);
    ButtonNo = MakeDialogButton(QStringLiteral("&No"), "ButtonNo", ButtonPanel);
    // Enter answers No, so going on takes a deliberate choice.
    ButtonNo->setDefault(true);
    buttons->addWidget(ButtonYes);
    buttons->addWidget(ButtonNo);
    buttons->addStretch(1);
    connect(ButtonYes, &QPushButton::clicked, this, [this] { done(IDYES); });
    connect(ButtonNo, &QPushButton::clicked, this, [this] { done(IDNO); });

    ArrangeControls();
}

// Defined here because the header only forward declares IChannelUsageSummaryFrame, and unique_ptr
// needs the full type to delete it.
TFormWarnChannel::~TFormWarnChannel() = default;

void TFormWarnChannel::ArrangeControls()
{
    const QRect icon = ImageWarning->geometry();
    const int leftMargin = icon.left();
    const int topMargin = icon.top();
    // The first line sits on the icon's middle, one margin right of it.
    const int lineHeight = LabelFirstLine->sizeHint().height();
    // QRect::right() and bottom() name the last pixel inside, hence the + 1. With a 32 pixel icon
    // at 12, right() is 43, so the text starts at 43 + 1 + 12 = 56 and is 480 - 56 - 12 = 412
    // wide.
    const int firstLeft = icon.right() + 1 + leftMargin;
    LabelFirstLine->setGeometry(firstLeft, icon.center().y() - lineHeight, kClientWidth - firstLeft - leftMargin,
                                lineHeight);
    const int panelTop = icon.bottom() + 1 + topMargin;
    PanelSummary->setGeometry(leftMargin, panelTop, kClientWidth - 2 * leftMargin, kSummaryHeight);
    const int secondTop = PanelSummary->geometry().bottom() + 1 + topMargin;
    const int secondHeight = LabelSecondLine->sizeHint().height();
    LabelSecondLine->setGeometry(leftMargin, secondTop, kClientWidth - 2 * leftMargin, secondHeight);
    const int panelY = secondTop + secondHeight + topMargin;
    ButtonPanel->setGeometry(0, panelY, kClientWidth, kButtonPanelHeight);
    // The height follows from the rows above, so a taller second line pushes the buttons down and
    // enlarges the window.
    setFixedSize(kClientWidth, panelY + kButtonPanelHeight);
}

void TFormWarnChannel::reject()
{
    // No is the cancel button: Escape and closing answer No.
    done(IDNO);
}

void TFormWarnChannel::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, such as a restore after minimizing; it
    // must not beep, move the window or take the focus again.
    if (event->spontaneous())
        return;
    // Must come before centering, which depends on the final window size.
    ArrangeControls();
    QApplication::beep();
    CenterFormOnOwner(this);
    ButtonNo->setFocus(Qt::OtherFocusReason);
}
