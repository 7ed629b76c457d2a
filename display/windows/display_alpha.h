#pragma once

#include "channels/units/display_units.h"
#include "display/windows/display_mode_tabs.h"

#include <array>
#include <cstdint>

class QGroupBox;
class QLineEdit;
class QRadioButton;
class TFormDisplayAlphaDetail;

// One bottom line or bottom override line of a display mode: its three
// values and, for an override, when and for how long it takes over.
class TFormDisplayAlpha : public TFormDisplayModeTabs {
    Q_OBJECT
public:
    TFormDisplayAlpha(CDeviceConfig* config, QWidget* owner, int mode);
    ~TFormDisplayAlpha() override;

    // Set by the caller before the editor is shown: 0-19 for a bottom line,
    // 0-3 for an override line.
    int LineIndex = 0;
    bool Override = false;

    void RefreshShowControls(bool edited);
    void ChannelsEdited();
    void ShowValueRadioButtonClick();
    void ShowChannelRadioButtonClick();
    void ShowChannelSelectButtonClick();

    const std::array<std::uint8_t, display_records::kOverrideLineSize>& Buffer() const { return m_buffer; }

    std::array<TFormDisplayAlphaDetail*, display_records::kAlphaItemCount> Values {};
    QGroupBox* GroupBoxShow;
    QRadioButton* ShowValueRadioButton;
    QRadioButton* ShowChannelRadioButton;
    QLineEdit* ShowChannelEdit;
    QPushButton* ShowChannelSelectButton;
    QLabel* HoldTimeLabel;
    QLineEdit* HoldTimeEdit;
    QLabel* HoldUnitsLabel;
    QLabel* OverridesActiveLabel;
    QWidget* PanelValue1;
    QWidget* PanelValue2;
    QWidget* PanelValue3;

protected:
    void InitialiseItemControls() override;
    void LoadItem() override;
    void StoreItem() override;
    void ShowItem() override;
    bool ValidateItem() override;

private:
    CDisplayBytes Line() const;
    std::size_t LineOffset() const;
    std::size_t LineSize() const;
    int CountUsedItems() const;

    std::array<std::uint8_t, display_records::kOverrideLineSize> m_buffer {};
    // Tenths of a second.
    DisplayUnits m_holdUnits;
};
