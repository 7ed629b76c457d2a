#pragma once

#include "setup/bitcombine/bit_combine_records.h"

#include <QDialog>

class CDeviceConfig;
class QLineEdit;
class QPushButton;
class QTableWidget;

// One bit combine: an input channel for each of the 16 bits and the output.
// Its channel changes go to the list's level of identifier changes; the
// given record is written (or cleared, without an output) on OK only.
class TFormBitCombineDetail : public QDialog {
    Q_OBJECT
public:
    TFormBitCombineDetail(BIT_COMBINE* record, CDeviceConfig* config, QWidget* owner);

    void FormShow();
    void ShowBitChannelNames();
    void UpdateDetailControls();
    void ButtonSelectChannelClick();
    void ButtonSelectOutputClick();
    void ButtonClearClick();
    void ButtonClearAllClick();
    void ButtonOKClick();
    void ButtonHelpClick();

    const BIT_COMBINE& Record() const { return m_record; }
    // Set when the channel dictionary was edited from a channel picker.
    bool ChannelsChanged = false;
    int HelpContext = 1007;

    QTableWidget* StringGrid1;
    QPushButton* ButtonSelectChannel;
    QPushButton* ButtonClear;
    QPushButton* ButtonClearAll;
    QLineEdit* EditOutputChannel;
    QPushButton* ButtonSelectOutput;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;

protected:
    void showEvent(QShowEvent* event) override;

private:
    int CurrentBit() const;

    BIT_COMBINE* m_target; // the list's record
    CDeviceConfig* m_config; // not owned
    BIT_COMBINE m_record;
};
