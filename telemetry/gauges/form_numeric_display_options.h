#pragma once

#include "telemetry/gauges/form_gauge_options.h"

#include <cstdint>

class ChannelList;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class TNumericDisplay;

// "Numeric Display Options": the channel, the title, the font and, for time
// channels, the time format of one numeric display.
class TFormNumericDisplayOptions : public TFormGaugeOptions {
    Q_OBJECT
public:
    // channels: the gauge's channel list (not owned); none offers the list in use.
    TFormNumericDisplayOptions(TNumericDisplay* gauge, ChannelList* channels, QWidget* owner);

    QGroupBox* GroupBoxChannel;
    QLineEdit* EditChannel;
    TStdButton* ButtonSelectChannel;
    QGroupBox* GroupBoxText;
    QLineEdit* EditLabel;
    QLabel* LabelTimeFormat;
    QComboBox* ComboBoxTimeFormat;

    std::int16_t WorkingChannel() const { return m_channel; }

    void ButtonSelectChannelClick();

protected:
    bool CheckFields() override;
    void ApplyToGauge() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowChannel();

    TNumericDisplay& m_display;
    ChannelList* m_channels;
    std::int16_t m_channel;
};
