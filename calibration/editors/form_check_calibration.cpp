#include "calibration/editors/form_check_calibration.h"

#include "app/controls/std_controls.h"
#include "comms/commsexception.h"
#include "comms/dash_comms.h"
#include "comms/dash_comms_exception_handler.h"
#include "foundation/form_placement.h"
#include "platform/ansi_text.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kFirmwareCode = 4;
const char* const kDeviceName = "KVR";

bool RunsLoader(CDashComms& comms)
{
    return comms.GetCopyrightText().find(comms.GetLoaderName()) != std::string::npos;
}

} // namespace

TFormCheckCalibration::TFormCheckCalibration(QWidget* owner, const std::string& pinNumber,
                                             const std::string& pinName, MeasureFunction measure, void* context)
    : QDialog(owner), Measure(std::move(measure)), Context(context), PinName(pinName), PinNumber(pinNumber)
{
    setObjectName("FormCheckCalibration");
    setWindowTitle("Check Calibration");
    LabelStatus = new QLabel("Vary the input value to see the calibrated result for that value displayed here.", this);
    LabelStatus->setObjectName("LabelStatus");
    LabelStatus->setWordWrap(true);
    LabelInputDetails = new QLabel("(Details)", this);
    LabelInputDetails->setObjectName("LabelInputDetails");
    GroupBoxResults = new QGroupBox(this);
    GroupBoxResults->setObjectName("GroupBoxResults");
    LabelTitle1 = new QLabel(GroupBoxResults);
    LabelTitle1->setObjectName("LabelTitle1");
    LabelResult1 = new QLabel(GroupBoxResults);
    LabelResult1->setObjectName("LabelResult1");
    LabelTitle2 = new QLabel(GroupBoxResults);
    LabelTitle2->setObjectName("LabelTitle2");
    LabelResult2 = new QLabel(GroupBoxResults);
    LabelResult2->setObjectName("LabelResult2");
    for (QLabel* result : {LabelResult1, LabelResult2}) {
        QFont font = result->font();
        font.setBold(true);
        result->setFont(font);
        result->setMinimumWidth(140);
    }
    auto* results = new QGridLayout(GroupBoxResults);
    results->addWidget(LabelTitle1, 0, 0);
    results->addWidget(LabelResult1, 1, 0);
    results->addWidget(LabelTitle2, 0, 1);
    results->addWidget(LabelResult2, 1, 1);
    ButtonOk = new TStdButton("Close", this);
    ButtonOk->setObjectName("ButtonOk");
    ButtonOk->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOk);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelStatus);
    layout->addWidget(LabelInputDetails);
    layout->addWidget(GroupBoxResults);
    layout->addLayout(buttons);
    connect(ButtonOk, &QPushButton::clicked, this, &QDialog::accept);

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(200);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

    const bool details = !PinName.empty() && !PinNumber.empty();
    if (details)
        LabelInputDetails->setText(AnsiToUnicode("Measuring the input value on " + std::string(kDeviceName) + " input "
                                                 + PinName + " (Pin No. " + PinNumber + ")."));
    LabelInputDetails->setVisible(details);
    for (QLabel* label : {LabelTitle1, LabelResult1, LabelTitle2, LabelResult2})
        label->clear();
}

TFormCheckCalibration::~TFormCheckCalibration() = default;

void TFormCheckCalibration::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Timer1->start();
    CenterFormOnOwner(this);
}

CDashComms* TFormCheckCalibration::Connection()
{
    if (Comms)
        return Comms.get();
    Comms = std::make_unique<CDashComms>(kDashCommsInteractive | kDashCommsRememberIdentity, nullptr,
                                         std::set<eHALT_REASON> {});
    if (!Comms->IsExpectedDeviceType()) {
        Comms.reset();
        throw CCommsBadDeviceException();
    }
    if (RunsLoader(*Comms)) {
        Comms->ClearHalt();
        Comms->ResetDevice();
        if (RunsLoader(*Comms)) {
            // A retry connects and checks again rather than measure a loader.
            Comms.reset();
            throw CCommsException(0, kFirmwareCode,
                                  "The " + std::string(kDeviceName)
                                      + " contains an incompatible or invalid firmware version. You must upgrade the "
                                      + kDeviceName + " firmware first.");
        }
    }
    return Comms.get();
}

void TFormCheckCalibration::Timer1Timer()
{
    Timer1->stop();
    CheckCalResult result;
    QWidget* active = QApplication::activeWindow();
    CPWCommsExceptionHandler handler(UnicodeToAnsi((active ? active : this)->windowTitle()), 4);
    for (;;) {
        try {
            CDashComms* comms = Connection();
            result = CheckCalResult {};
            Measure(Context, comms, &result);
            ShowResult(result);
            break;
        } catch (const CCommsException& e) {
            if (!handler.HandleForDevice(e, Comms.get())) {
                done(QDialog::Rejected);
                return;
            }
        }
    }
    Timer1->start();
}

void TFormCheckCalibration::ShowResult(const CheckCalResult& result)
{
    if (!result.Title1.empty())
        LabelTitle1->setText(AnsiToUnicode(result.Title1));
    if (!result.Title2.empty())
        LabelTitle2->setText(AnsiToUnicode(result.Title2));
    LabelResult1->setText(AnsiToUnicode(result.Result1));
    LabelResult2->setText(AnsiToUnicode(result.Result2));
}
