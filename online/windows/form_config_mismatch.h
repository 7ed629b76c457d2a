#pragma once

#include <QDialog>

class CMainFormDeviceConfigHelper;
class QLabel;
class QPushButton;
class QRadioButton;
class QWidget;

// "Configuration File Mismatch": what to do when the device does not hold the
// configuration loaded on the PC. Each user gives the texts (SetupTexts) and
// carries out the choice (ApplyChoice, whose result the OK button makes the
// modal result); its constructor ends with FormCreate.
class TFormConfigMismatch : public QDialog {
public:
    explicit TFormConfigMismatch(QWidget* owner);

    // Moves the ignore picture of the simulate (0) or zeroing (1) kind to the
    // top of the answers and shows it.
    void ShowChoicePanel(int kind);

    QLabel* LabelWarning;
    QLabel* LabelFunctionAlwaysUses1;
    QLabel* LabelFunctionAlwaysUses2;
    QLabel* LabelQuestion;
    QWidget* PanelAnswer;
    QLabel* ImageIgnoreSimulate;
    QLabel* ImageIgnoreZero;
    QLabel* ImageRetrieve;
    QLabel* ImageSend;
    QRadioButton* IgnoreRadioButton;
    QRadioButton* RetrieveRadioButton;
    QRadioButton* SendRadioButton;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;

protected:
    virtual int ApplyChoice() = 0;
    virtual void SetupTexts() = 0;
    // Sends or gets the configuration through the helper as the answer says;
    // Ignore, or no helper, gives IDIGNORE.
    int ApplyChoiceWith(CMainFormDeviceConfigHelper* helper);
    // The texts, then the layout of what is left visible and the preselected
    // choice: Ignore when offered, else Get when possible, else Send.
    void FormCreate();
    void showEvent(QShowEvent* event) override;

private:
    bool m_centred = false;
};
