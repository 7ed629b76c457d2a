#pragma once

#include "app/dialogs/function_password.h"
#include "online/online_device_access.h"
#include "online/windows/start_on_show_dialog.h"

#include <QIcon>
#include <QList>

#include <string>

class CDashComms;
class QGroupBox;
class QLabel;
class QPushButton;
class TListView;

// "Set Password": which of the logger's protected functions have a password,
// and setting, changing or clearing the password of one. The logger keeps
// only check values, in the password table of area 31; each operation reads
// it afresh over a connection of its own.
class TFormSetPassword : public TStartOnShowDialog {
public:
    static constexpr int kHelpTopic = 1098;
    static constexpr int kRowCount = 6;
    // State images of a row.
    enum Image { ImageNoPassword = 0, ImagePasswordSet = 1 };

    explicit TFormSetPassword(QWidget* owner);

    COnlineDeviceAccess& DeviceAccess() { return m_access; }
    // The function number a row stands for.
    int FunctionOfRow(int row) const;
    const FunctionPasswordTable& Table() const { return m_table; }

    QGroupBox* GroupBox1;
    QLabel* Label1;
    TListView* ListView1;
    QLabel* Image1;
    QLabel* Label2;
    QPushButton* ButtonSet;
    QPushButton* ButtonHelp;
    QPushButton* ButtonCancel;

    void UpdateButtons();
    void ButtonSetClick();
    void ShowPasswordStates(const FunctionPasswordTable& table);

private:
    void ReadPasswordTable();
    FunctionPasswordTable ReadTable(CDashComms& comms);
    void WritePassword(CDashComms& comms, const std::string& password, int function);
    // The text of one new-password question; false when not given.
    bool AskNewPassword(const char* prompt, std::string& password);

    COnlineDeviceAccess m_access;
    FunctionPasswordTable m_table;
    QList<QIcon> ImageList1;
};
