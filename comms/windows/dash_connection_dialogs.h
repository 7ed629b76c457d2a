#pragma once

#include <QDialog>

#include <vector>

class CDeviceConnectionInfo;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// "New Connection": which type a new connection gets.
class TFormDashConnectionType : public QDialog {
public:
    static constexpr int kHelpContext = 1113;
    // Matches no type.
    static constexpr int kNoType = 4;

    // At most four types are offered.
    TFormDashConnectionType(QWidget* owner, const std::vector<int>& types);

    // The type the list selects when shown; after OK, the one chosen.
    int GetType() const { return m_type; }
    void SetType(int type) { m_type = type; }
    void ButtonOkClick();

    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label1 = nullptr;
    QListWidget* ListBoxConnectionTypes = nullptr;
    QPushButton* ButtonOk = nullptr;
    QPushButton* ButtonCancel = nullptr;
    QPushButton* ButtonHelp = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::vector<int> m_types;
    int m_type = kNoType;
};

// The name of a CAN connection, edited in place on OK.
class TFormDashConnectionCANSettings : public QDialog {
public:
    static constexpr int kHelpContext = 1083;

    // The record is not owned.
    TFormDashConnectionCANSettings(CDeviceConnectionInfo& record, QWidget* owner);

    void ButtonOkClick();

    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* EditName = nullptr;
    QPushButton* ButtonOk = nullptr;
    QPushButton* ButtonCancel = nullptr;
    QPushButton* ButtonHelp = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    CDeviceConnectionInfo& m_record;
};
