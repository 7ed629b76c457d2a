/*
 * Declares a setup dialog whose edits gather in one GEAR_DETECTION record held by value. The click
 * and change handlers are public beside the widgets, and three read-only accessors expose the
 * record, the source units and their valid flag. The raw input table, the communications object
 * and the progress flags are members too, so they end with the dialog.
 */
#pragma once

#include "app/dialogs/setup_dialog.h"
#include "channels/units/display_units.h"
#include "setup/calculations/gear_detection_section.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class CDashComms;
class CDeviceConfig;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TClipStringGrid;

// The engaged gear from a gear position sensor's bands or from the speed per
// 1000 engine RPM. Edits a copy of the record and writes it back on OK; a
// sensor value can be read live from the connected logger.
class TFormGearDetection : public TSetupDialog {
    Q_OBJECT
public:
    // 456 is 8 times 57, so changing only one of these two constants breaks that relation. This
    // one also sets the length of m_rawInputs.
    static constexpr int kRawInputs = 456;
    static constexpr int kPinsPerDevice = 57;

    TFormGearDetection(CDeviceConfig* config, QWidget* owner);
    // Declared here and defined elsewhere because m_comms is a unique_ptr to a class that is only
    // forward declared, and deleting it needs the complete type.
    ~TFormGearDetection() override;

    void ButtonOkClick();
    void ComboBoxMethodChange();
    void ButtonSelectOutputChannelClick();
    void ButtonSelectSourceChannel1Click();
    void ButtonSelectSourceChannel2Click();
    void ButtonReadValueClick();
    void ButtonCalculateClick();
    bool ValidateSettings(const QWidget* control);
    bool ValidateGridValues();
    bool CheckGearTable();

    // Returns a reference into the dialog, so a caller must copy whatever it needs after the
    // dialog is destroyed.
    const GEAR_DETECTION& Section() const { return m_section; }
    const DisplayUnits& SourceUnits() const { return m_sourceUnits; }
    bool SourceValid() const { return m_sourceValid; }

    // These pointers have no initialisers, so each must be assigned before anything reads it.
    QGroupBox* GroupBoxMethod;
    QComboBox* ComboBoxMethod;
    QGroupBox* GroupBoxInputs;
    QLabel* LabelSourceChannel1;
    QLineEdit* EditSourceChannel1;
    QPushButton* ButtonSelectSourceChannel1;
    QLabel* LabelSourceChannel2;
    QLineEdit* EditSourceChannel2;
    QPushButton* ButtonSelectSourceChannel2;
    QGroupBox* GroupBoxSource;
    QLabel* LabelSourceType;
    TClipStringGrid* StringGridSource;
    QPushButton* ButtonReadValue;
    QPushButton* ButtonCalculate;
    QGroupBox* GroupBoxSettings;
    QLineEdit* EditOutputChannel;
    QPushButton* ButtonSelectOutputChannel;
    QLineEdit* EditAcceptDelay;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;

protected:
    void OkRequested() override { ButtonOkClick(); }
    // Qt calls this only for objects on which this dialog was installed as event filter; returning
    // true stops the event.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void SelectMethodItem();
    bool AssignDefaultChannel(const char* caption, std::int16_t defaultId, CHANX& field);
    void UpdateSource();
    void ShowNoSourceGrid();
    void ShowValueGrid(bool ratios);
    void RefreshChannelNames();
    void SetRpmRowVisible(bool visible);
    bool ConfirmNotGeneratedChannel(std::int16_t id, const std::string& caption);
    bool ChannelChecked(QLineEdit* edit, std::int16_t id, const std::string& caption);
    bool Generated(std::int16_t id) const;
    int FirstValueColumn() const;
    bool ReadInputValue(int column);
    bool ReadRawInputTable();
    void StoreTable();
    std::string SourceChannelCaption(bool accelerator) const;
    static std::string RpmChannelCaption(bool accelerator);
    static const DisplayUnits& DelayUnits();

    CDeviceConfig* m_config; // not owned
    GEAR_DETECTION m_section {};
    DisplayUnits m_sourceUnits;
    bool m_sourceValid = false;
    int m_defaultColumnWidth = 64;
    std::unique_ptr<CDashComms> m_comms;
    bool m_deviceVerified = false;
    std::array<std::int32_t, kRawInputs> m_rawInputs {};
    bool m_closeAfterRead = false;
    bool m_validatingGrid = false;
};
