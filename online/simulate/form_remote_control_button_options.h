#pragma once

#include "channels/units/display_units.h"

#include <QDialog>

#include <cstdint>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class RemoteController;
class TRemoteControlButton;
class TStdMemo;

// "Constant Button Options": the constant channel a remote-control button
// sets, the value it sets and the text it shows. The button changes only on OK.
class TFormRemoteControlButtonOptions : public QDialog {
    Q_OBJECT
public:
    // Neither is owned; without a controller every channel is offered.
    TFormRemoteControlButtonOptions(TRemoteControlButton* button, QWidget* owner, RemoteController* controller);

    QLineEdit* EditChannel;
    QPushButton* ButtonSelectChannel;
    QLineEdit* EditValueToSet;
    QLabel* LabelValueToSetUnits;
    TStdMemo* MemoButtonText;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;

    void FormShow();
    void ButtonOkClick();
    void ButtonHelpClick();
    // The search text is what was typed into the channel field, if anything.
    void ButtonSelectChannelClick(const QString& searchText = QString());
    void ValidateOnExit();

    std::int16_t WorkingChannel() const { return m_channel; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ShowChannel();
    bool ValidateValue();

    TRemoteControlButton* m_button; // not owned
    RemoteController* m_controller; // not owned, may be none
    std::int16_t m_channel;
    std::optional<DisplayUnits> m_units; // none without a usable channel
};
