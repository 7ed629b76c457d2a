#pragma once

#include <QDialog>

#include <cstdint>

class CDeviceConfig;
class ISlaveDevicesMgr;
class IQuarnDevice;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Chooses the kind of a new CAN peripheral, or edits one: hardware type,
// serial number or expander base address, name, CAN bus and diagnostic
// channel. Works on a copy and writes the result back only on OK; may be
// shown several times in a row by its caller.
class TFormKVRConnectionProps : public QDialog {
public:
    static constexpr int kHelpContext = 1033;
    static constexpr int kExpanderHeight = 215;
    static constexpr int kPeripheralHeight = 270;

    // The slave list (not owned) holds or will hold the device; place points
    // to the device edited, or to an empty pointer that OK fills with a new
    // device. The permissions say which kinds of type a new device may take.
    TFormKVRConnectionProps(QWidget* owner, CDeviceConfig* config, ISlaveDevicesMgr* slaves, IQuarnDevice** place,
                            bool displayAllowed, bool expanderAllowed, bool interfaceModuleAllowed);
    ~TFormKVRConnectionProps() override;

    void ButtonOKClick();
    void ComboBoxHWTypeChange();
    void CheckBoxDiagnosticChannelClick();
    void ButtonSelectDiagChanClick();

    std::int16_t DiagnosticChannel() const { return m_diagnosticChannel; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void FillHardwareTypes();
    void FillCanBuses();
    void FillBaseAddresses();
    void UpdateNameExample();
    void UpdateEnabling();
    void UpdateLayout();
    void ShowDiagnosticChannel();
    // The selected item's type code, or -1.
    int SelectedType() const;
    bool IsCanBusValid() const;
    IQuarnDevice* SlaveOwner() const;
    bool Refuse(const QString& message, QWidget* focus);

    CDeviceConfig* m_config;
    ISlaveDevicesMgr* m_slaves;
    IQuarnDevice** m_place;
    bool m_isNew;
    bool m_displayAllowed;
    bool m_expanderAllowed;
    bool m_interfaceModuleAllowed;
    std::int16_t m_diagnosticChannel = 0;
    IQuarnDevice* m_copy = nullptr; // owned
    bool m_displayNamesListed = false;
    bool m_filling = false;

    QComboBox* ComboBoxHWType;
    QLabel* LabelSerial;
    QLineEdit* EditSerial;
    QLabel* LblBaseAdd;
    QComboBox* ComboBoxBaseExpAds;
    QLineEdit* EditName;
    QLabel* LabelNameExample;
    QGroupBox* GroupBoxComms;
    QComboBox* ComboBoxCANBus;
    QGroupBox* GroupBox3;
    QCheckBox* CheckBoxDiagnosticChannel;
    QLineEdit* EditDiagChan;
    QPushButton* ButtonSelectDiagChan;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;
};
