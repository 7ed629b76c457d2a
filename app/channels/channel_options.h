#pragma once

#include "app/dialogs/setup_dialog.h"

class CChannelListFiler;
class CDeviceConfig;
class QPushButton;
class QTreeWidgetItem;
class TChannelSelect;
class TStdButton;

// "Edit Channels": the channel dictionary as the configuration's filer holds
// it, with every channel and category that differs from the layer below in
// bold; edits one channel at a time or restores the defaults of all.
// Changes go straight into the filer's list; the caller reads Changed.
class TFormChannelOptions : public TSetupDialog {
    Q_OBJECT
public:
    TFormChannelOptions(CDeviceConfig* config, QWidget* owner, bool availableOnly);
    ~TFormChannelOptions() override;

    bool Changed = false;

    QWidget* ChannelPanel;
    QWidget* ButtonBottomPanel;
    QPushButton* ButtonClose;
    TStdButton* ButtonHelp;
    TStdButton* ButtonRestoreDefaults;
    TStdButton* ButtonChange;
    TChannelSelect* ChannelSelect; // owned through ChannelPanel

    CChannelListFiler* Filer() const { return m_filer; }
    bool ChangesMade() const { return Changed; }

    void FormCreate();
    void FormClose(bool ok) override;
    void UpdateEditButton();
    void ButtonChangeClick();
    void ButtonRestoreDefaultsClick();
    void RestoreAllDefaults();

    bool IsChannelBold(std::int16_t id) const;
    bool IsCategoryBold(std::int16_t id) const;
    void InvalidUnits(std::int16_t id, QTreeWidgetItem* categoryNode);

protected:

private:
    CDeviceConfig* m_config;       // not owned
    CChannelListFiler* m_filer = nullptr; // not owned
};
