#pragma once

#include "channels/units/display_units.h"
#include "display/display_records.h"

#include <QWidget>

#include <cstdint>

class CDeviceConfig;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TFormDisplayAlpha;
struct CHANNEL_LIST_ENTRY;

// One of the three values of an alpha line, shown inside the line editor.
// It edits its item in the line editor's buffer: the channel at once when it
// is picked or cleared, everything else when the line is checked.
class TFormDisplayAlphaDetail : public QWidget {
    Q_OBJECT
public:
    // item: 62 bytes inside the owner's line buffer; not owned.
    TFormDisplayAlphaDetail(CDeviceConfig* config, bool startEnabled, TFormDisplayAlpha* owner, const QString& caption,
                            std::uint8_t* item);

    void ShowValue();
    bool CollectValue();
    void SetDigitPattern(int index);
    int DigitPattern() const { return m_pattern; }
    bool HasChannel() const;
    void SetStartEnabled(bool enabled) { m_startEnabled = enabled; }

    void ChannelSelectButtonClick();
    void CheckBoxEnableClick();
    void UnitsComboBoxChange();
    void DPEditChange();
    void FormatComboBoxChange();
    void FilterEditExit();

    QGroupBox* GroupBox1;
    QCheckBox* CheckBoxEnable;
    QLineEdit* ChannelEdit;
    QPushButton* ChannelSelectButton;
    QLineEdit* AbbrevEdit;
    QComboBox* FormatComboBox;
    QComboBox* UnitsComboBox;
    QLineEdit* DPEdit;
    QSpinBox* DPUpDown;
    QLabel* MaxValLabel;
    QLabel* FilterLabel;
    QLineEdit* FilterEdit;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool KnownChannel(CHANNEL_LIST_ENTRY& channel) const;
    void SetDecimalsText(std::int32_t decimals);

    CDeviceConfig* m_config;   // not owned
    CDisplayBytes m_item;      // in the owner's buffer
    TFormDisplayAlpha* m_owner;
    std::int16_t m_resolution = 0;
    int m_pattern = 0;
    bool m_startEnabled;
    DisplayUnits m_filterUnits;
};
