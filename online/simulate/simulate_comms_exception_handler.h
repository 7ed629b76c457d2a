#pragma once

#include "comms/comms_exception_handler.h"

#include <QPointer>

class TLiveChannelsPane;

// The comms error handling of one update pass of a simulation window: quiet
// while the user works in another window, its questions worded for the
// window (Cancel closes it), a broken connection waited for under a
// non-modal window, a changed device turned into a configuration reload.
// The window may be deleted while the handler pumps events; the handler then
// does nothing more with it.
class CSimulateCommsExceptionHandler : public CCommsExceptionHandler {
public:
    // The pane of the window, not owned.
    explicit CSimulateCommsExceptionHandler(TLiveChannelsPane* pane);

    // The reconnect option: a broken connection opens the wait window.
    static constexpr int kOfferReconnectWindow = 2;
    static constexpr int kReconnectIntervalMs = 250;

    CDeviceComms* GetDevice() override;
    QString GetRetryPrompt() override;
    QString GetCannotCompleteText() override;
    std::unique_ptr<QDialog> CreateNoPowerForm() override;
    bool HandleDeviceChanged() override;
    bool HandleCableNotConnected() override;
    bool HandleInterfaceOwnedElsewhere(const CANException& e) override;
    bool HandleNoPower(const CANException& e) override;
    bool HandleTimeout(const CANException& e) override;
    bool ReportError(const CCommsException& e) override;
    bool DescribeHalt(const CANHaltException& e) override;
    bool HandleGatewayError(const CCommsException& e) override;
    bool HandleCommsError(const CCommsException& e) override;

    // The retry question; Cancel closes a visible window after saying so.
    int AskRetryOrClose(const QString& text);
    int GetTimeoutCount() const { return m_timeouts; }

private:
    bool IsActive() const;
    bool IsVisible() const;
    QWidget* DialogOwner() const;
    QString Title() const;
    void CloseWindow();

    QPointer<TLiveChannelsPane> m_pane;
    int m_timeouts = 0;
};
