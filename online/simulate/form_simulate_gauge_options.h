#pragma once

#include "telemetry/gauges/form_channel_gauge_options.h"

#include <string>

class TSimulateGauge;

// What the options dialogs of the slider, the button and the beacon share:
// the indicator colour, the label that follows the channel while it shows
// the channel's default text, the channel choice (only the configuration's
// constants for a gauge restricted to remote control) and the channel check.
class TFormSimulateGaugeOptions : public TFormChannelGaugeOptions {
    Q_OBJECT
public:
    TFormSimulateGaugeOptions(TSimulateGauge& gauge, const QString& caption, QWidget* owner);

    TStdButton* ButtonIndicatorColor = nullptr;
    TColourPanel* PanelIndicatorColor = nullptr;

    bool LabelFollowsChannel() const { return m_labelFollows; }
    // Shows a channel newly chosen (nothing when it is the one shown).
    void ShowChannel(std::int16_t channel);
    // Checks one field, or all of them for none; false at the first failure.
    virtual bool ValidateFields(QLineEdit* field);
    void EditLabelChange();
    // The constants only for a gauge restricted to remote control, else the
    // channel list.
    void ButtonSelectChannelClick();

protected:
    // The label text that follows the channel.
    virtual std::string DefaultLabelText() const = 0;
    // The kind's fields after a new channel was found.
    virtual void ChannelShown() {}
    void UpdateChannel() override;
    bool CheckEntry(QLineEdit* field) override { return ValidateFields(field); }
    bool CheckFields() override { return ValidateFields(nullptr); }
    // The channel check of the slider and the button.
    bool CheckChannel();
    // The gauge's caption in EditLabel, and whether it follows the channel.
    void FillLabel();
    // The Options page's colour row.
    QWidget* IndicatorRow(QWidget* parent, const QString& caption, TColor colour);
    bool RemoteControlChoice() const;
    bool eventFilter(QObject* watched, QEvent* event) override;

    TSimulateGauge& m_simulate;
    std::int16_t m_shownChannel = 0;
    bool m_labelFollows = false;
};
