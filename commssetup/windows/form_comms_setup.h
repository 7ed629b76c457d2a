#pragma once

#include "app/dialogs/setup_dialog.h"
#include "commssetup/comms_setup_record.h"
#include "commssetup/windows/channel_rename_scope.h"
#include "device/ident_change_scope.h"

#include <array>
#include <map>

class CDeviceConfig;
class CommsDeviceTypeList;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QTableWidget;
class TToggleListBox;

// Edits one comms template, serial or CAN: the parameters of its device and
// interface, and the channels of its messages. The window works on its own
// copy of the record; the caller's record changes only on OK, and the
// channel identifier changes of the window and the channels a CAN database
// import renamed are kept on OK only.
class TFormCommsSetup : public TSetupDialog {
    Q_OBJECT
public:
    // One of the two records is given; it and the configuration are not owned.
    TFormCommsSetup(RS232_COMMS_SETUP* rs232, QWidget* owner, CDeviceConfig* config, int index,
                    CAN_COMMS_SETUP* can);
    ~TFormCommsSetup() override;

    // Set when a channel picker edited the channel dictionary; read by the
    // caller after the window closes, whatever the result.
    bool ChannelsChanged() const { return m_channelsChanged; }
    const RS232_COMMS_SETUP& WorkingRs232() const { return m_rs232; }
    const CAN_COMMS_SETUP& WorkingCan() const { return m_can; }
    bool IsTransmit() const;
    int CurrentMessage() const { return m_currentMessage; }
    int MessageSize(int message) const { return static_cast<int>(m_messages[message].size()); }
    TToggleListBox* ChannelListBox(int message) const { return m_lists[message]; }

    void ButtonOkClick();
    void ButtonLoadClick();
    void ButtonSaveAsClick();
    // A CAN database into the template's messages (receiving CAN templates
    // only), and the template out as one.
    void ButtonImportDatabaseClick();
    void ButtonExportDatabaseClick();
    void ButtonAddClick();
    void ButtonChangeClick();
    void ButtonRemoveClick();
    void ButtonIdChangeClick();
    void ButtonIdClearClick();
    void SelectMessage(int message);
    void FormClose(bool ok) override;

    QTabWidget* PageControl;
    QWidget* TabSheetParameters;
    QWidget* TabSheetChannels;
    QLabel* LabelDevice;
    QComboBox* ComboBoxDevice;
    QLabel* LabelFormat;
    QComboBox* ComboBoxFormat;
    QLabel* LabelAlignment;
    QComboBox* ComboBoxAlignment;
    QLabel* LabelReceiveTimeout;
    QLineEdit* EditReceiveTimeout;
    QLabel* LabelMilliseconds;
    QLabel* LabelDiagnosticChannel;
    QLineEdit* EditDiagnosticChannel;
    QPushButton* ButtonDiagnosticSelect;
    QPushButton* ButtonDiagnosticClear;
    QTabWidget* PageControlSettings;
    QWidget* TabSheetCAN;
    QWidget* TabSheetRS232;
    QWidget* TabSheetASCII;
    QLabel* LabelAddressFormat;
    QRadioButton* RadioButtonExtended;
    QRadioButton* RadioButtonStandard;
    QLabel* LabelBaseAddress;
    QLineEdit* EditBaseAddress;
    QLabel* LabelTransmitRate;
    QComboBox* ComboBoxTransmitRate;
    QCheckBox* CheckBoxFastReceive;
    QLabel* LabelAsyncDevice;
    QComboBox* ComboBoxAsyncDevice;
    QLabel* LabelBaudRate;
    QComboBox* ComboBoxBaudRate;
    QLabel* LabelActualBaud;
    QLabel* LabelDataBits;
    QComboBox* ComboBoxDataBits;
    QLabel* LabelStopBits;
    QComboBox* ComboBoxStopBits;
    QLabel* LabelParity;
    QComboBox* ComboBoxParity;
    QLabel* LabelFlowControl;
    QComboBox* ComboBoxFlowControl;
    QLabel* LabelTransmissionControl;
    QLineEdit* EditTransmissionControl;
    QPushButton* ButtonTransmissionSelect;
    QPushButton* ButtonTransmissionClear;
    QCheckBox* CheckBoxStreaming;
    QCheckBox* CheckBoxCarrierRate;
    QComboBox* ComboBoxCarrierRate;
    QLabel* LabelDelimiter;
    QLineEdit* EditDelimiter;
    QLabel* LabelTermination;
    QComboBox* ComboBoxTermination;
    QPushButton* ButtonLoad;
    QPushButton* ButtonSaveAs;
    QPushButton* ButtonImportDatabase;
    QPushButton* ButtonExportDatabase;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;
    // The channel page.
    QGroupBox* GroupBoxMessageType;
    QRadioButton* RadioButtonSingle;
    QRadioButton* RadioButtonCompound;
    QGroupBox* GroupBoxIdentifiers;
    QTableWidget* StringGridIdentifiers;
    QPushButton* ButtonIdChange;
    QPushButton* ButtonIdClear;
    QGroupBox* GroupBoxChannels;
    QStackedWidget* StackChannels;
    QPushButton* ButtonAdd;
    QPushButton* ButtonChange;
    QPushButton* ButtonRemove;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using Message = std::multimap<std::int16_t, DATA_INFO>;

    // The fields the two record kinds share, on the mode's working record.
    template <class F>
    decltype(auto) WithRecord(F&& f)
    {
        return m_serial ? f(m_rs232) : f(m_can);
    }
    template <class F>
    decltype(auto) WithRecord(F&& f) const
    {
        return m_serial ? f(m_rs232) : f(m_can);
    }

    // Parameters page.
    void BuildParametersPage();
    void FillLists();
    void FillSerialList(QComboBox& combo, std::uint16_t group);
    void LoadControls();
    void UpdateCaption();
    void ApplyControlRules();
    void RefillFormatList(bool transmit, bool serialLike);
    void DeviceChange(QComboBox* combo);
    bool CheckParameters();
    bool CheckDelimiter();
    bool CheckReceiveTimeout();
    bool StoreParameters();
    bool StoreSerialParameters();
    bool StoreCanParameters();
    void StoreAscii();
    // Everything of OK before the name; false when a step stopped it.
    bool CheckAndStore();
    void DiagnosticSelect();
    void DiagnosticClear();
    void TransmissionSelect();
    void TransmissionClear();
    void RefreshChannelNames();
    std::int16_t DiagnosticDefault() const;
    // Direction flags of the device as the controls now choose it.
    bool TransmitOf(std::int16_t deviceType, std::int16_t asyncType) const;
    bool IsTelemetryNonEcuNow() const;
    std::int16_t DelimiterFromText(const QString& text, bool& valid) const;

    // Channel page.
    void BuildChannelsPage();
    void LoadMessages();
    void FillList(int message);
    void FillGrid();
    void ApplyPageRules(bool transmit);
    bool HasChannels() const;
    void EmptyMessages();
    void EmptyMessage(int message);
    void BeforeCompound();
    void AfterCompound();
    bool Generates(const DATA_INFO& entry) const;
    QString ChannelName(const DATA_INFO& entry) const;
    void MessageTypeClick(bool compound);
    bool CheckChannels();
    void NormaliseEntries();
    void WriteMessages();
    void MarkAllocatedOnLoad();
    QString AllocationText(std::int16_t channel) const;
    void GetState(int message, int item, int& state);
    void StateChanging(int message, int item, bool newState, bool& allow);
    void SetState(int message, int item, bool newState);
    Message::iterator EntryAt(int message, int item);
    void Inform(const QString& text, unsigned icon);
    // The file a CAN database is read from or written to; empty when none.
    std::string ChooseDatabaseFile(bool save);

    CDeviceConfig* m_config;
    RS232_COMMS_SETUP* m_callerRs232;
    CAN_COMMS_SETUP* m_callerCan;
    int m_index;
    bool m_serial;
    RS232_COMMS_SETUP m_rs232;
    CAN_COMMS_SETUP m_can;
    std::array<Message, 16> m_messages;
    std::array<TToggleListBox*, 16> m_lists {};
    int m_currentMessage = 0;
    bool m_channelsChanged = false;
    CIdentChangeScope m_identChanges;
    CChannelRenameScope m_renames;
    bool m_changing = false;
    bool m_rulesRun = false;
    bool m_lastTransmit = false;
    bool m_lastCompound = false;
};
