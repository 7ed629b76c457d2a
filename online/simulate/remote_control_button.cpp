/*
 * Writes a fixed 16-bit value to the gauge's channel through the controller when the inner button
 * is clicked. ChannelChanged enables the button only for a channel the controller lists as
 * constant. CalculateGeometry places the button and reserves the caption line, and DrawGauge then
 * paints the caption into that rectangle. StreamClass exposes the button text and the value as
 * stream properties, through the same setters that mark the gauge Modified.
 */
#include "online/simulate/remote_control_button.h"

#include "app/dialogs/dialog_seam.h"
#include "channels/references/ident_set.h"
#include "online/simulate/form_remote_control_button_options.h"
#include "online/simulate/multi_line_button.h"
#include "platform/ansi_text.h"
#include "telemetry/gauges/gauge_kinds.h"
#include "telemetry/gauges/gauge_painter.h"
#include "telemetry/gauges/gauge_stream_class.h"
#include "telemetry/gauges/remote_controller.h"
#include "telemetry/gauges/stream_properties.h"

#include <algorithm>

TRemoteControlButton::TRemoteControlButton(RemoteController* controller, QWidget* owner,
                                           std::shared_ptr<const TelemetrySlotIds> slotIds)
    : TTelemetryGauge(owner, slotIds), m_controller(controller)
{
    m_Button = new TMultiLineButton(this);
    m_Button->setObjectName(QStringLiteral("m_Button"));
    m_Button->setFocusPolicy(Qt::NoFocus);
    // Stays hidden until CalculateGeometry gives it a place, and disabled until ChannelChanged
    // finds its channel among the constants.
    m_Button->hide();
    m_Button->setEnabled(false);
    connect(m_Button, &QPushButton::clicked, this, [this] { Press(); });
    resize(100, 100);
    SetMinimumSize(40, 40);
    SetCaption(GetCaptionText());
}

std::string TRemoteControlButton::GetButtonText() const
{
    return UnicodeToAnsi(m_Button->text());
}

void TRemoteControlButton::SetButtonText(const std::string& text)
{
    const QString caption = AnsiToUnicode(text);
    if (caption == m_Button->text())
        return;
    m_Button->setText(caption);
    Modified = true;
}

void TRemoteControlButton::SetValueToSet(std::int16_t value)
{
    if (value == m_valueToSet)
        return;
    m_valueToSet = value;
    Modified = true;
}

void TRemoteControlButton::Press()
{
    if (m_controller != nullptr)
        m_controller->SetChannelValue(GetChannelId(), m_valueToSet);
}

void TRemoteControlButton::ChannelChanged()
{
    bool constant = false;
    if (m_controller != nullptr) {
        IdentSet constants;
        m_controller->CollectConstantChannels(constants);
        constant = constants.count(GetChannelId()) != 0;
    }
    m_Button->setEnabled(constant);
    SetCaption("Constant");
}

void TRemoteControlButton::CalculateGeometry(TGaugeCanvas& canvas)
{
    TTelemetryGauge::CalculateGeometry(canvas);
    // The button keeps twice the margin on each side: a gauge of 100 by 100 gives an area of 80 by
    // 80 at (10, 10). The clamp stops a very small gauge from giving a negative size.
    QRect area(2 * kMargin, 2 * kMargin, std::max(0, width() - 4 * kMargin), std::max(0, height() - 4 * kMargin));
    m_captionRect = QRect();
    if (!GetCaption().empty()) {
        const int textHeight = canvas.FontMetrics().height();
        // A QRect made from two points includes both corners, hence the minus ones: width 100 and
        // text height 13 give x 5 to 94 and y 5 to 17.
        m_captionRect = QRect(QPoint(kMargin, kMargin), QPoint(width() - kMargin - 1, kMargin + textHeight - 1));
        // setTop moves the top edge and leaves the bottom where it is, so the caption takes its
        // height from the button: with 13 pixels of text, 80 becomes 67.
        area.setTop(area.top() + textHeight);
    }
    m_Button->setGeometry(area);
    m_Button->show();
    GeometryValid = true;
}

void TRemoteControlButton::DrawGauge(TGaugeCanvas& canvas)
{
    if (GetCaption().empty() || m_captionRect.isEmpty()) {
        // Cleared so that ShownCaption does not go on reporting a line that is no longer drawn.
        m_shownCaption.clear();
        return;
    }
    m_shownCaption = EndEllipsisText(canvas.FontMetrics(), AnsiToUnicode(GetCaption()), m_captionRect.width());
    canvas.DrawText(m_captionRect, m_shownCaption, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
}

bool TRemoteControlButton::ShowOptions()
{
    TFormRemoteControlButtonOptions dialog(this, nullptr, m_controller);
    return ExecDialog(dialog) == QDialog::Accepted;
}

const CStreamClass& TRemoteControlButton::StreamClass() const
{
    static const CStreamClass streamClass = [] {
        using Self = TRemoteControlButton;
        std::vector<CStreamProperty> rows;
        rows.push_back(TextProperty<Self>(
            "ButtonText", [](const Self& g) { return g.GetButtonText(); },
            [](Self& g, const std::string& v) { g.SetButtonText(v); }));
        // The range is that of a 16-bit integer, so a value inside it passes the narrowing cast in
        // the setter unchanged.
        rows.push_back(IntegerProperty<Self>(
                           "ValueToSet", [](const Self& g) { return std::int64_t{g.GetValueToSet()}; },
                           [](Self& g, std::int64_t v) { g.SetValueToSet(static_cast<std::int16_t>(v)); })
                           .WithDefault(CPropertyValue::Of(0))
                           .Range(-32768, 32767));
        return GaugeBaseStreamClass().Derived("TRemoteControlButton", kTagRemoteControlButton, std::move(rows));
    }();
    return streamClass;
}
