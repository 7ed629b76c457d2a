#pragma once

#include "channels/units/display_units.h"
#include "display/windows/display_mode_tabs.h"

#include <array>
#include <cstdint>

class CTableGridEvents;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class TClipStringGrid;

// The bar graph of a display mode: its channel and filter, up to seven tick
// points, the shift point indicator and the peak hold indicator.
class TFormDisplayBarGraph : public TFormDisplayModeTabs {
    Q_OBJECT
public:
    TFormDisplayBarGraph(CDeviceConfig* config, QWidget* owner, int mode);
    ~TFormDisplayBarGraph() override;

    void ChannelSelectButtonClick();
    void SPChannelSelectButtonClick();
    void SPShowCheckBoxClick();
    void PHIShowCheckBoxClick();
    void SPValueEditExit();
    void PHIEditExit();
    void TickSelectButtonClick();
    // A cell can be left only when every cell passes.
    bool CheckTickCells();
    bool CheckTicks();
    void SortTicks();

    const std::array<std::uint8_t, display_records::kBarGraphSize>& Buffer() const { return m_buffer; }
    const DisplayUnits& BarUnits() const { return m_barUnits; }

    QGroupBox* GroupBoxChannel;
    QLineEdit* ChannelEdit;
    QPushButton* ChannelSelectButton;
    QLabel* LabelLabel;
    QLineEdit* LabelEdit;
    QLabel* ChannelLabel;
    QLineEdit* FilterEdit;
    QGroupBox* GroupBoxShiftPoint;
    QCheckBox* SPShowCheckBox;
    QRadioButton* SPValueRadioButton;
    QLineEdit* SPValueEdit;
    QLabel* SPValueLabel;
    QRadioButton* SPChannelRadioButton;
    QLineEdit* SPChannelEdit;
    QPushButton* SPChannelSelectButton;
    QComboBox* SPModeComboBox;
    QGroupBox* GroupBoxTickPoints;
    TClipStringGrid* TickStringGrid;
    QPushButton* TickSelectButton;
    QGroupBox* GroupBoxPeakHold;
    QCheckBox* PHIShowCheckBox;
    QLabel* PHILabel;
    QLineEdit* PHIEdit;
    QLabel* PHIUnitsLabel;
    QCheckBox* PHIAboveCheckBox;
    QGroupBox* GroupBoxShiftPointSimple;

protected:
    void InitialiseItemControls() override;
    void LoadItem() override;
    void StoreItem() override;
    void ShowItem() override;
    bool ValidateItem() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CDisplayBytes Record() const;
    void ShowTicks();
    void SelectAndEdit(int column, int row);
    QString Cell(int column, int row) const;
    int FindHalfBlankRow() const;

    std::array<std::uint8_t, display_records::kBarGraphSize> m_buffer {};
    DisplayUnits m_barUnits;
    bool m_channelKnown = false;
    DisplayUnits m_holdUnits;
    CTableGridEvents* m_gridEvents;
};
