#pragma once

#include "app/dialogs/setup_dialog.h"
#include "channels/references/image_write_handle.h"
#include "config/checks/condition_list.h"
#include "display/display_records.h"

#include <array>
#include <cstdint>

class CDeviceConfig;
class DisplayUnits;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TFormConditionPanel;

// The bottom display timeout in tenths of a second, made once.
const DisplayUnits& GetTimeoutUnits();

// The options of one display mode: when the bottom display returns to its
// first line, the conditions that select the mode, and the page label. Close
// stores the timeout and the conditions; the page label option is written
// the moment it is clicked.
class TFormDisplaySettings : public TSetupDialog {
    Q_OBJECT
public:
    TFormDisplaySettings(CDeviceConfig* config, QWidget* owner, int mode);
    ~TFormDisplaySettings() override;

    void UpdateTimeoutControls();
    void CheckBoxShowEnunciatorClick();
    void ConditionsChanged();
    void AfterEditExit();
    void CloseButtonClick();

    // Set when the condition list changed; the display setup window then
    // refreshes the mode.
    std::uint8_t RefreshNeeded = 0;

    QRadioButton* NoTimeoutRadioButton;
    QRadioButton* AfterRadioButton;
    QLineEdit* AfterEdit;
    QLabel* AfterLabel;
    QLabel* LabelConditionDesc;
    QWidget* PanelPlaceholder;
    TFormConditionPanel* ConditionPanel;
    QCheckBox* CheckBoxShowEnunciator;
    QPushButton* CloseButton;
    QPushButton* ButtonHelp;

protected:
    void FormClose(bool ok) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CDisplayBytes Settings() const;
    void ReadComparisons(std::array<COMPARISON, display_records::kModeComparisons>& comparisons) const;

    // The mode's record in the bytes the handle lends; empty without one.
    CDisplayBytes ModeRecordIn(std::span<std::uint8_t> image) const;
    std::int16_t ModeWord(std::size_t offset);
    void SetModeWord(std::size_t offset, std::int32_t value);

    // Held while the dialog edits the section in place.
    CImageWriteHandle m_image;
    int m_mode;
    std::array<std::uint8_t, display_records::kModeSettingsBlockSize> m_settings {};
    // The list as it was shown first, to tell whether it was edited.
    std::array<COMPARISON, display_records::kModeComparisons> m_shownAtStart;
};
