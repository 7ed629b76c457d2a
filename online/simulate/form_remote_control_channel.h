#pragma once

#include "channels/units/display_units.h"
#include "online/live_view.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class CDashComms;
class CDeviceConfig;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
template <class Dev>
class CDeviceConfigT;
struct Dev_WFT;

// "Set Constant Channel": writes a new value of one constant channel of the
// configuration read back from the logger straight into the running logger.
// Nothing of the configuration changes; the current value follows the
// samples of the Simulate window's live session.
class TFormRemoteControlChannel : public QDialog, public ILiveView {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 1101;

    // Neither the configuration nor the comms object is owned.
    TFormRemoteControlChannel(CDeviceConfig* config, QWidget* owner, CDashComms* comms);

    // Runs each device write; the Simulate window stops its update timer
    // around it. Without one the write runs as it is.
    std::function<void(const std::function<void()>& write)> WriteGuard;
    int HelpContext = kHelpContext;

    QListWidget* ListBoxChannels;
    QLabel* LabelInitialValue;
    QLabel* LabelCurrentValue;
    QLineEdit* EditNewValue;
    QLabel* LabelNewValueUnits;
    QPushButton* ButtonApply;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;

    void FormCreate();
    void FormShow();
    void ButtonOkClick();
    void ButtonApplyClick();
    void ButtonHelpClick();
    void ListBoxChannelsClick();
    void EditNewValueChange();
    void ValidateOnExit();
    // One 2-byte write into the live values at the entry's slot; false, after
    // telling the user, when it failed.
    bool WriteValue(std::int16_t raw);

    std::int16_t SelectedChannel() const { return m_channel; }
    // The live slots, then each sample of them.
    void ShowSlots(std::shared_ptr<const TelemetrySlotIds> slotIds) override;
    void ShowSample(const TelemetryValueStore& store) override;
    std::int16_t SelectedSlot() const { return m_slot; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // A channel with known units and a live slot the logger has.
    bool CanWrite() const;
    bool SlotValid() const;
    bool ValidateNewValue();
    // Validates and writes the new value; true when it was written.
    bool ApplyNewValue();

    CDeviceConfigT<Dev_WFT>* m_config; // not owned
    CDashComms* m_comms; // not owned
    std::int16_t m_channel = 0;
    std::shared_ptr<const TelemetrySlotIds> m_slotIds;
    std::int16_t m_slot = 0;
    std::optional<DisplayUnits> m_units; // none while the channel's units are unknown
};
