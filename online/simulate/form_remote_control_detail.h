#pragma once

#include "app/dialogs/setup_dialog.h"
#include "channels/units/display_units.h"
#include "online/simulate/constant_channel.h"

#include <optional>

class CDeviceConfig;
class QLabel;
class QLineEdit;
class QPushButton;

// Adds or changes one constant channel. The entry is written only on OK; the
// dialog opens a nested level of identifier changes, kept on OK and dropped
// otherwise.
class TFormRemoteControlDetail : public TSetupDialog {
    Q_OBJECT
public:
    TFormRemoteControlDetail(CONSTANT_CHANNEL* entry, QWidget* owner, CDeviceConfig* config, bool addMode);

    void FormCreate();
    void ButtonOkClick();
    // The search text is what was typed into the channel field, if anything.
    void ButtonSelectChannelClick(const QString& searchText = QString());
    bool ValidateInitialValue();
    // Leaving the initial value checks it, unless the focus goes to Cancel.
    void ValidateOnExit();

    // Channel settings were edited inside the channel picker.
    bool SettingsEdited() const { return m_settingsEdited; }

    QLineEdit* EditChannel;
    QPushButton* ButtonSelectChannel;
    QLineEdit* EditInitialValue;
    QLabel* LabelInitialValueUnits;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;

protected:
    void FormClose(bool ok) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowChannel();

    CONSTANT_CHANNEL* m_entry; // not owned
    CONSTANT_CHANNEL m_working;
    CDeviceConfig* m_config; // not owned
    std::optional<DisplayUnits> m_units; // none until a listed channel is known
    bool m_settingsEdited = false;
};
