#pragma once

#include "setup/preserves/preserve_records.h"

#include <QDialog>

class CDeviceConfig;
class QLabel;
class QLineEdit;
class QPushButton;
class TFormConditionPanel;
class TListView;

// The preserved channels of the configuration, edited in a copy of the whole
// section that OK writes back. A preserved channel is an input, so neither
// window records channel changes.
class TFormPreserves : public QDialog {
    Q_OBJECT
public:
    TFormPreserves(CDeviceConfig* config, QWidget* owner);

    void ButtonAddClick();
    void ButtonChangeClick();
    void ButtonRemoveClick();
    void ButtonOKClick();
    void ButtonHelpClick();
    // The list row the buttons act on.
    void SelectRow(int row);

    const PRESERVES_SECTION& Section() const { return m_section; }
    int HelpContext = 1070;

    TListView* ListView1;
    QPushButton* ButtonAdd;
    QPushButton* ButtonChange;
    QPushButton* ButtonRemove;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void FillList();
    void UpdateButtons();
    int SelectedSlot() const;

    CDeviceConfig* m_config; // not owned
    PRESERVES_SECTION m_section;
    bool m_placeholder = true;
};

// One preserved channel; the caller's record is overwritten on OK only.
class TFormPreservesDetail : public QDialog {
    Q_OBJECT
public:
    TFormPreservesDetail(CDeviceConfig* config, QWidget* owner, PRESERVE_ENTRY* record);

    void ButtonOKClick();
    void ButtonSelectChanClick();
    void EditSaveRateExit();
    void ButtonHelpClick();

    const PRESERVE_ENTRY& Entry() const { return m_entry; }
    // Set when the channel dictionary may have changed while the window was open.
    bool DictionaryChanged = false;
    int HelpContext = 1062;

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
    void showEvent(QShowEvent* event) override;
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
