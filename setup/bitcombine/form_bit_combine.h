#pragma once

#include "app/dialogs/setup_dialog.h"
#include "setup/bitcombine/bit_combine_records.h"

#include <QIcon>
#include <QList>

class CDeviceConfig;
class CListViewFormState;
class QLabel;
class QPushButton;
class TListView;

// The bit combines of the configuration in list order, over a private copy
// of the whole block that OK writes back. Every level of identifier changes
// is dropped when the window closes, after OK as after Cancel.
class TFormBitCombine : public TSetupDialog {
    Q_OBJECT
public:
    TFormBitCombine(CDeviceConfig* config, QWidget* owner);
    ~TFormBitCombine() override;

    void FillBitCombineList();
    void ShowBitCombineSummary();
    void UpdateBitCombineButtons();
    void ButtonAddBitCombineClick();
    void ButtonEditBitCombineClick();
    void ButtonRemoveBitCombineClick();
    void ButtonRemoveAllClick();
    void ButtonMoveDownClick();
    void ButtonMoveUpClick();
    void ButtonOKClick();

    const BIT_COMBINE_BLOCK& Block() const { return m_block; }

    TListView* ListViewBitCombine;
    QLabel* LabelTableSpace;
    QPushButton* ButtonAddBitCombine;
    QPushButton* ButtonEditBitCombine;
    QPushButton* ButtonRemoveBitCombine;
    QPushButton* ButtonRemoveAll;
    QPushButton* ButtonMoveDown;
    QPushButton* ButtonMoveUp;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;

protected:
    void FormShow() override { RestoreBitCombineWindow(); }
    void FormClose(bool ok) override;

private:
    void AddBitCombineItem(int index);
    void UpdateBitCombineItem(int row, int index);
    void SwapBitCombines(int a, int b);
    void RestoreBitCombineWindow();
    void SaveBitCombineWindow();
    // The selected row's record index; -1 without one.
    int SelectedRecord() const;
    void SelectRecord(int index, QWidget* keepFocused);

    CDeviceConfig* m_config; // not owned
    BIT_COMBINE_BLOCK m_block;
    QList<QIcon> m_images;
};
