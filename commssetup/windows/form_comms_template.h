#pragma once

#include "app/dialogs/setup_dialog.h"

#include <array>
#include <cstdint>
#include <vector>

class CDeviceConfig;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class TFrameCommsTemplate;

// The communications window: one template list per interface of the
// logger and the video synchronisation messages, over a private copy of the
// configuration's communications settings block that reaches the image only
// on OK.
class TFormCommsTemplate : public TSetupDialog {
    Q_OBJECT
public:
    // The whole block: the templates, the video synchronisation word and the bus rates.
    static constexpr std::size_t kSettingsBytes = 556772;
    static constexpr std::size_t kVideoSyncOffset = 556628;
    static constexpr std::size_t kBusRatesOffset = 556634;

    TFormCommsTemplate(QWidget* owner, CDeviceConfig* config);
    ~TFormCommsTemplate() override;

    const std::vector<std::uint8_t>& Settings() const { return m_settings; }
    std::int16_t VideoSyncWord() const;

    void ButtonOkClick();
    void CheckBoxVideoSyncClick();
    void ComboBoxCANBusChange();

    QTabWidget* PageControl;
    std::array<QWidget*, 6> TabSheetInterface {};
    std::array<TFrameCommsTemplate*, 6> FrameInterface {};
    QWidget* TabSheetRS232;
    TFrameCommsTemplate* FrameRS232;
    QWidget* TabSheetRS2322;
    TFrameCommsTemplate* FrameRS2322;
    QWidget* TabSheetLIN;
    TFrameCommsTemplate* FrameLIN;
    QWidget* TabSheetDisplay;
    TFrameCommsTemplate* FrameDisplay;
    QWidget* TabSheetVideoCapture;
    QGroupBox* GroupBoxVideoSync;
    QCheckBox* CheckBoxVideoSync;
    QLabel* LabelCANBus;
    QComboBox* ComboBoxCANBus;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;

protected:

private:
    void SetVideoSyncWord(std::int16_t word);
    int BusCount() const;

    CDeviceConfig* m_config;
    std::vector<std::uint8_t> m_settings;
};
