#pragma once

#include <QDialog>

#include <memory>

class CDeviceConnectionInfo;
class CIPDeviceConnectionInfo;
class QLabel;
class QLineEdit;
class QPushButton;

// "IP Connection": the name of an IP connection and the serial number of the
// device it reaches. Works on a copy; the record given takes the fields only
// on a valid OK.
class TFormDeviceConnectionIPSettings : public QDialog {
public:
    static constexpr int kHelpContext = 1124;

    // The record is not owned and must be an IP connection.
    TFormDeviceConnectionIPSettings(QWidget* owner, CDeviceConnectionInfo& record);
    ~TFormDeviceConnectionIPSettings() override;

    void ButtonOKClick();
    void ButtonSearchClick();

    QLabel* LabelConnectionName = nullptr;
    QLineEdit* EditName = nullptr;
    QLabel* LabelSerialNumber = nullptr;
    QLineEdit* EditSerialNum = nullptr;
    QPushButton* ButtonSearch = nullptr;
    QPushButton* ButtonOK = nullptr;
    QPushButton* ButtonCancel = nullptr;
    QPushButton* ButtonHelp = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool Validate();

    CDeviceConnectionInfo& m_record;
    std::unique_ptr<CIPDeviceConnectionInfo> m_copy;
};

// A serial number as typed: 1 to 65535, or -1 for anything else.
int ParseConnectionSerial(const QString& text);
