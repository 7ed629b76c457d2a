#pragma once

#include "app/dialogs/setup_dialog.h"
#include "channels/units/display_units.h"
#include "commssetup/comms_setup_record.h"
#include "device/ident_change_scope.h"

class CDeviceConfig;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Edits one channel entry of a comms message. What the fields mean, which
// are shown and how they are checked follow the message format and the
// template's direction. The caller's entry changes only on OK; the channel
// identifier changes of the window are committed on OK, discarded otherwise.
class TFormCommsDetail : public TSetupDialog {
    Q_OBJECT
public:
    // The entry and the configuration are not owned and outlive the window.
    TFormCommsDetail(QWidget* owner, CDeviceConfig* config, DATA_INFO* entry, bool transmit, int format);
    ~TFormCommsDetail() override;

    // Set when the channel picker edited the channel dictionary; the caller
    // then refreshes the channel names it shows.
    bool DictionaryEdited() const { return m_dictionaryEdited; }
    const DATA_INFO& WorkingEntry() const { return m_entry; }

    void ButtonOkClick();
    void ButtonSelectClick();
    void FormClose(bool ok) override;

    QGroupBox* GroupBox;
    QLabel* LabelChannel;
    QLineEdit* EditChannel;
    QPushButton* ButtonSelect;
    QLabel* LabelOffset;
    QLineEdit* EditOffset;
    QLabel* LabelLength;
    QLineEdit* EditLength;
    QLabel* LabelDecimalFormat;
    QComboBox* ComboBoxDecimalFormat;
    QLabel* LabelBitMask;
    QLineEdit* EditBitMask;
    QLabel* LabelMultiplier;
    QLineEdit* EditMultiplier;
    QLabel* LabelDivisor;
    QLineEdit* EditDivisor;
    QLabel* LabelAdder;
    QLineEdit* EditAdder;
    QCheckBox* CheckBoxSigned;
    QLabel* LabelBaseResolutionCaption;
    QLabel* LabelBaseResolution;
    QLabel* LabelDefaultValue;
    QLineEdit* EditDefaultValue;
    QLabel* LabelDefaultUnits;
    QLabel* LabelModulus;
    QLineEdit* EditModulus;
    QLabel* LabelSignExtension;
    QLabel* LabelSignBit;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void ApplyFormatLayout();
    void LoadControls();
    void RefreshChannelInfo();
    void ApplyDecimalFormatRule();
    void ApplyMaskWidth();
    void RefreshSignExtension();

    std::int16_t Channel() const;
    int LengthValue() const;
    bool Usable(const QWidget* control) const;

    bool CheckOffset();
    bool CheckBitMask();
    bool CheckLength();
    bool CheckMultiplier();
    bool CheckDivisor();
    bool CheckAdder();
    bool CheckDefaultValue();
    bool CheckModulus();
    bool CheckFields();
    // The mask (or modulus) the format and length need; false without a
    // message for a length the format cannot have.
    bool CheckMaskForFormat();

    void Inform(const QString& text, unsigned icon);

    CDeviceConfig* m_config;
    DATA_INFO* m_callerEntry;
    DATA_INFO m_entry;
    bool m_transmit;
    int m_format;
    DisplayUnits m_units;
    bool m_channelKnown = false;
    bool m_dictionaryEdited = false;
    CIdentChangeScope m_identChanges;
};
