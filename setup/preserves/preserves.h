#pragma once

#include "app/dialogs/setup_dialog.h"
#include "setup/preserves/preserve_records.h"

class CDeviceConfig;
class QLabel;
class QLineEdit;
class QPushButton;
class TFormConditionPanel;
class TListView;

// The preserved channels of the configuration, edited in a copy of the whole
// section that OK writes back. A preserved channel is an input, so neither
// window records channel changes.
class TFormPreserves : public TSetupDialog {
    Q_OBJECT
public:
    TFormPreserves(CDeviceConfig* config, QWidget* owner);

    void ButtonAddClick();
    void ButtonChangeClick();
    void ButtonRemoveClick();
    void ButtonOKClick();
    // The list row the buttons act on.
    void SelectRow(int row);

    const PRESERVES_SECTION& Section() const { return m_section; }

    TListView* ListView1;
    QPushButton* ButtonAdd;
    QPushButton* ButtonChange;
    QPushButton* ButtonRemove;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;

protected:
    void OkRequested() override { ButtonOKClick(); }

private:
    void FillList();
    void UpdateButtons();
    int SelectedSlot() const;

    CDeviceConfig* m_config; // not owned
    PRESERVES_SECTION m_section;
    bool m_placeholder = true;
};

// One preserved channel; the caller's record is overwritten on OK only.
class TFormPreservesDetail : public TSetupDialog {
    Q_OBJECT
public:
    TFormPreservesDetail(CDeviceConfig* config, QWidget* owner, PRESERVE_ENTRY* record);

    void ButtonOKClick();
    void ButtonSelectChanClick();
    void EditSaveRateExit();

    const PRESERVE_ENTRY& Entry() const { return m_entry; }
    // Set when the channel dictionary may have changed while the window was open.
    bool DictionaryChanged = false;

    QLineEdit* PreserveChanEdit;
    QPushButton* ButtonSelectChan;
    QWidget* PanelPlaceholder;
    TFormConditionPanel* ConditionPanel;
    QLabel* LabelStore1;
    QLineEdit* EditSaveRate;
    QLabel* LabelStore2;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyEnableRule();
    void RefreshNames();
    bool Check();

    CDeviceConfig* m_config; // not owned
    PRESERVE_ENTRY* m_record; // the caller's
    PRESERVE_ENTRY m_entry;
    bool m_refreshing = false;
};
