#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <string>

class CDashComms;
class QGroupBox;
class QLabel;
class QTimer;
class TStdButton;

// What one measurement of the check window shows.
struct CheckCalResult {
    std::string Result1;
    std::string Title1;
    std::string Result2;
    std::string Title2;
};

// "Check Calibration": measures the input again and again on the connected
// logger and shows the raw value beside the calibrated one while the user
// varies the sensor. The opening window supplies the measurement; this one
// owns the connection, the timer and the retry policy.
class TFormCheckCalibration : public QDialog {
    Q_OBJECT
public:
    // Fills the result from the open connection; may raise comms failures.
    using MeasureFunction = std::function<void(void* context, CDashComms* comms, CheckCalResult* result)>;

    TFormCheckCalibration(QWidget* owner, const std::string& pinNumber, const std::string& pinName,
                          MeasureFunction measure, void* context);
    ~TFormCheckCalibration() override;

    QLabel* LabelStatus;
    QLabel* LabelInputDetails;
    QGroupBox* GroupBoxResults;
    QLabel* LabelTitle1;
    QLabel* LabelResult1;
    QLabel* LabelTitle2;
    QLabel* LabelResult2;
    TStdButton* ButtonOk;
    QTimer* Timer1;

    // One round of the timer.
    void Timer1Timer();

protected:
    void showEvent(QShowEvent* event) override;

private:
    CDashComms* Connection();
    void ShowResult(const CheckCalResult& result);

    MeasureFunction Measure;
    void* Context;
    std::unique_ptr<CDashComms> Comms;
    std::string PinName;
    std::string PinNumber;
};
