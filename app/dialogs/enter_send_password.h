#pragma once

#include <QDialog>

#include <string>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Asks for the password of one locked device function. The entry is masked;
// the password is kept as 8-bit text once OK is pressed.
class TFormEnterSendPassword : public QDialog {
    Q_OBJECT
public:
    TFormEnterSendPassword(QWidget* owner, const std::string& prompt);
    ~TFormEnterSendPassword() override;

    const std::string& GetPrompt() const { return m_prompt; }
    // What was entered when OK was pressed; empty before.
    const std::string& GetPassword() const { return m_password; }

    QGroupBox* GroupBoxPassword;
    QLabel* LabelPassword;
    QLineEdit* EditPassword;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;

public slots:
    void ButtonOkClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::string m_prompt;
    std::string m_password;
};
