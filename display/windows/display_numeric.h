#pragma once

#include "channels/units/display_units.h"
#include "display/windows/display_mode_tabs.h"

#include <array>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;
struct CHANNEL_LIST_ENTRY;

// One item of a numeric display position (top, left or right): its channel,
// how the value is shown, the enunciators lit beside it and, for the two
// overrides, when it takes over the position.
class TFormDisplayNumeric : public TFormDisplayModeTabs {
    Q_OBJECT
public:
    TFormDisplayNumeric(CDeviceConfig* config, QWidget* owner, int itemIndex, int position, int mode);
    ~TFormDisplayNumeric() override;

    void ChannelSelectButtonClick();
    void ShowChannelSelectButtonClick();
    void ShowChannelRadioButtonClick();
    void UnitsComboBoxChange();
    void DPEditChange();
    void FormatComboBoxChange();

    // The edited record as it stands in the editor.
    const std::array<std::uint8_t, display_records::kNumericSize>& Buffer() const { return m_buffer; }

    QLabel* TopImage;
    QLabel* RightImage;
    QLineEdit* ChannelEdit;
    QPushButton* ChannelSelectButton;
    QLabel* LabelLabel;
    QLineEdit* LabelEdit;
    QComboBox* UnitsComboBox;
    QLineEdit* DPEdit;
    QSpinBox* DPUpDown;
    QLabel* MaxValLabel;
    QComboBox* FormatComboBox;
    QLabel* FilterLabel;
    QLineEdit* FilterEdit;
    QGroupBox* LabelsGroupBox;
    QCheckBox* OTCheckBox;
    QCheckBox* OPCheckBox;
    QCheckBox* ETCheckBox;
    QCheckBox* FPCheckBox;
    QCheckBox* LAPCheckBox;
    QCheckBox* TIMECheckBox;
    QCheckBox* RPMCheckBox;
    QCheckBox* MINCheckBox;
    QCheckBox* MAXCheckBox;
    QCheckBox* FUELCheckBox;
    QCheckBox* SPEEDCheckBox;
    QGroupBox* ShowGroupBox;
    QRadioButton* ShowUpdateRadioButton;
    QRadioButton* ShowChannelRadioButton;
    QLineEdit* ShowChannelEdit;
    QPushButton* ShowChannelSelectButton;
    QLabel* HoldTimeLabel;
    QLineEdit* HoldTimeEdit;
    QLabel* HoldUnitsLabel;
    QLabel* OverridesActiveLabel;

protected:
    void InitialiseItemControls() override;
    void LoadItem() override;
    void StoreItem() override;
    void ShowItem() override;
    bool ValidateItem() override;

private:
    struct LabelBox {
        QCheckBox* Box;
        std::uint16_t Bit;
    };

    CDisplayBytes Item() const;
    bool IsOverride() const { return m_itemIndex > 0; }
    // The item's channel in the dictionary; false when it has none or the
    // dictionary does not list it.
    bool KnownChannel(CHANNEL_LIST_ENTRY& channel) const;
    bool CollectItem(bool askZeroHold, bool clearWithoutChannel);
    void AssignDefaultLabels();
    void SetDecimalsText(std::int32_t decimals);
    std::array<LabelBox, 11> LabelBoxes() const;
    bool IsLabelBoxShown(const QCheckBox* box) const;

    int m_position;
    int m_itemIndex;
    std::array<std::uint8_t, display_records::kNumericSize> m_buffer {};
    std::int16_t m_resolution = 0;
    // Hold times in tenths of a second, filters in milliseconds.
    DisplayUnits m_holdUnits;
    DisplayUnits m_filterUnits;
};
