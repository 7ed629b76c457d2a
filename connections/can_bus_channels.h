#pragma once

#include "app/dialogs/setup_dialog.h"

#include <array>
#include <cstdint>
#include <vector>

class CDeviceConfig;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class TStdButton;

// "CAN Bus Channels": for each of the logger's six CAN buses, whether the
// logger generates its utilisation and its transmit and receive error counts,
// and into which channels. Edits a copy of the part of the configuration
// image that holds them; only OK writes it back. The channels it assigns or
// frees are recorded at an identifier change level of its own while it is open.
class TTCanBusDiagnosticChannels : public TSetupDialog {
public:
    static constexpr int kHelpContext = 1127;
    static constexpr int kBusCount = 6;
    // The comms settings the window copies (they begin at the comms offset of
    // the image), and the first entry of each output in them (bus n at + 4n);
    // the first 16 bits of an entry are the channel.
    static constexpr std::size_t kBlockSize = 556772;
    static constexpr std::int32_t kReceiveErrorsOffset = 556556;
    static constexpr std::int32_t kTransmitErrorsOffset = 556580;
    static constexpr std::int32_t kUtilisationOffset = 556604;

    enum Output { Utilisation = 0, TransmitErrors = 1, ReceiveErrors = 2 };
    static constexpr int kOutputCount = 3;
    static std::int32_t EntryOffset(Output output, int bus);
    static std::int16_t DefaultChannel(Output output, int bus);

    // The configuration is not owned and outlives the window.
    TTCanBusDiagnosticChannels(CDeviceConfig* config, QWidget* owner);
    ~TTCanBusDiagnosticChannels() override;

    QGroupBox* GroupBoxCanBuses;
    QListWidget* LbxCanBuses;
    QGroupBox* GbxChannels;
    QCheckBox* CheckBoxCanBusUtil;
    QLineEdit* EditCanBusUtil;
    QPushButton* ButtonSelectChanCanBusUtil;
    QCheckBox* CheckBoxCanBusTXErrorCount;
    QLineEdit* EditCanBusTXErrorCount;
    QPushButton* ButtonSelectChanCanBusTxErrorCount;
    QCheckBox* CheckBoxCanBusRXErrorCount;
    QLineEdit* EditCanBusRXErrorCount;
    QPushButton* ButtonSelectChanCanBusRXErrorCount;
    TStdButton* ButtonOk;
    TStdButton* ButtonCancel;
    TStdButton* ButtonHelp;

    // The channel of an output of a bus in the window's copy.
    std::int16_t Entry(Output output, int bus) const;

    void LbxCanBusesClick();
    void CheckBoxClick(Output output);
    void ButtonSelectChanClick(Output output);
    void ButtonOkClick();

protected:
    void FormClose(bool ok) override;

private:
    struct Row {
        QCheckBox* Box;
        QLineEdit* Edit;
        QPushButton* Select;
    };
    int SelectedBus() const;
    void SetEntry(Output output, int bus, std::int16_t channel);
    void ShowNames();
    void EnableRow(Output output);
    void TryDefaultChannel(Output output, int bus);

    CDeviceConfig* m_config;
    std::vector<std::uint8_t> m_block;
    std::array<Row, kOutputCount> m_rows {};
};
