#pragma once

#include "app/dialogs/setup_dialog.h"
#include "config/document/device_config_t.h"
#include "online/simulate/constants_block.h"

class CListViewFormState;
class QPushButton;
class TStringGridOwnerDraw;

// "Constants Setup": the constant channels of a KVR configuration and their
// initial values, edited in a working list that OK writes into the
// configuration's constants block, packed from the first entry.
class TFormRemoteControl : public TSetupDialog {
    Q_OBJECT
public:
    TFormRemoteControl(CDeviceConfig* config, QWidget* owner);
    ~TFormRemoteControl() override;

    void ButtonOkClick();
    void ButtonAddChannelClick();
    void ButtonChangeChannelClick();
    void ButtonRemoveChannelClick();
    void ButtonMoveUpClick();
    void ButtonMoveDownClick();
    void FillGrid();
    void UpdateButtons(int row);

    const ConstantEntries& Entries() const { return m_entries; }

    TStringGridOwnerDraw* StringGridChannels;
    QPushButton* ButtonAddChannel;
    QPushButton* ButtonChangeChannel;
    QPushButton* ButtonRemoveChannel;
    QPushButton* ButtonMoveUp;
    QPushButton* ButtonMoveDown;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;

protected:
    void FormClose(bool ok) override;

private:
    void ShowEntryRow(int index);
    void SelectRow(int row);
    int SelectedIndex() const;
    void MoveEntry(int from, int to);

    CDeviceConfigT<Dev_WFT>* m_config; // not owned
    ConstantEntries m_entries;
};
