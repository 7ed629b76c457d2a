#pragma once

#include "app/dialogs/setup_dialog.h"
#include "config/telemetry/telemetry2.h"
#include "telemetry/telemetry_setup_host.h"

#include <cstdint>
#include <memory>
#include <vector>

template <class Dev>
class CDeviceConfigT;
template <class Dev>
class CTelemetry2T;
struct Dev_WFT;
class CDeviceConfig;
class CMainFormDeviceConfigHelper;
class QComboBox;
class TFrameTelemetry;
class TFrameTelemetryV2;
class TStdButton;

// "Telemetry Setup": the telemetry server of a KVR logger configuration and
// its setup, on the W5 frame or the first-generation frame. Edits go into the
// document at once; Cancel puts back everything the dialog found.
class TFormTelemetryMain : public TSetupDialog, public ITelemetrySetupHost {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 1075;

    // The document must be a KVR logger's; none of the three is owned.
    TFormTelemetryMain(QWidget* owner, CMainFormDeviceConfigHelper* helper, CDeviceConfig* document);

    QWidget* HostWindow() override { return this; }
    bool IsCancelFocused() const override;

    // 1 first-generation telemetry, 2 W5.
    int Server() const { return m_server; }

    QComboBox* ComboBoxTelemetryServer;
    TFrameTelemetryV2* FrameT2;
    TFrameTelemetry* FrameTelemetry;
    TStdButton* ButtonOk;
    TStdButton* ButtonCancel;
    TStdButton* ButtonHelp;

    void ButtonOkClick();
    void ComboBoxTelemetryServerChange();
    void FormClose(bool ok) override;

protected:
    void FormShow() override;

private:
    // What the dialog's edits can change in the document.
    struct Snapshot {
        std::vector<std::uint8_t> Image;
        // The security record with the version it was read as, in a setup of no document.
        std::shared_ptr<CTelemetry2> Security;
        std::vector<CTelemetry2::CBlobChannelInfo> Infos;
    };
    Snapshot TakeSnapshot() const;
    void PutBack(const Snapshot& snapshot);
    void ShowServerFrame();

    CDeviceConfigT<Dev_WFT>* m_document;
    CTelemetry2T<Dev_WFT>* m_telemetry;
    CMainFormDeviceConfigHelper* m_helper;
    int m_server = 2;
    Snapshot m_opened;
};
