#pragma once

#include <QDialog>

#include <string>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QTabWidget;
class TStdButton;
class TStdCheckBox;
class TStdEdit;
class TStdRadioButton;

// The Options dialog: edits the detail-confirmation, log-clearing, channel
// file, telemetry metadata and send-warning options and stores them on OK.
// A changed channel locale file takes effect only after a restart, so OK then
// offers to close the program (CloseRequested).
class TFormOptions : public QDialog {
    Q_OBJECT
public:
    explicit TFormOptions(QWidget* owner);

    // Set when OK ended the dialog and the user chose to close the program.
    bool CloseRequested() const { return m_closeRequested; }

    int HelpContext = 1114;

    QTabWidget* PageControl1;
    QWidget* TabSheetDetailsConfirm;
    QGroupBox* GroupBoxConfirm;
    TStdCheckBox* CheckBoxOnStartApp;
    TStdCheckBox* CheckBoxOnSendCfg;
    TStdCheckBox* CheckBoxBeforeLoggingRetrieve;
    TStdCheckBox* CheckBoxOnLoggingRetrieve;
    TStdCheckBox* CheckBoxOnGetConfig;

    QWidget* TabSheetLogClearing;
    QGroupBox* RadioGroupClearLoggedData;
    QButtonGroup* RadioGroupClearLoggedDataItems;
    QGroupBox* GroupBoxEngineLog;
    TStdCheckBox* CheckBoxClearEngineLog;
    QGroupBox* GroupBoxTelltales;
    TStdCheckBox* CheckBoxClearTelltales;

    QWidget* TabSheet1;
    QGroupBox* GroupBoxChannels;
    TStdEdit* EditChannelFile;
    TStdButton* ButtonSelectChannelFile;
    TStdCheckBox* CheckBoxUseLocale;
    QGroupBox* GroupBoxUserOptions;
    TStdCheckBox* CheckBoxUserRead; // not offered: stays hidden
    QLabel* LabelUserRead1;
    QLabel* LabelUserRead2;
    TStdCheckBox* CheckBoxUserWrite;
    QLabel* LabelUserWrite1;
    QLabel* LabelUserWrite2;

    QWidget* TabSheetTelemetry2;
    QGroupBox* GroupBoxW5;
    QLabel* LabelMetadataPath;
    TStdEdit* EditMetadataPath;
    TStdButton* ButtonBrowseMetadataPath;

    QWidget* TabSheetNotifications;
    QGroupBox* GroupBoxSendConfig;
    TStdCheckBox* CheckBoxWarnSurplusDevices;
    TStdCheckBox* CheckBoxWarnTooMuchLogging;

    QWidget* PanelBottom;
    TStdButton* ButtonOK;
    TStdButton* ButtonCancel;
    TStdButton* ButtonHelp;

    // The radio group's item index: the ClearLoggedData mode, -1 for none.
    int ClearLoggedDataIndex() const;
    void SetClearLoggedDataIndex(int index);

    // Fills the controls from the options; run each time the window is shown.
    void FormShow();
    void CheckBoxUseLocaleClick();
    void ButtonSelectChannelFileClick();
    void EditChannelFileDblClick();
    void ButtonBrowseMetadataPathClick();
    // Stores everything; registry failures pass out (records saved before stay
    // saved).
    void ButtonOKClick();
    void ButtonHelpClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowLocaleFileName();
    void FollowUseLocale();

    std::string m_localeFileName; // "<<none>>" or "" for no locale file
    bool m_localeChanged = false;
    bool m_closeRequested = false;
};
