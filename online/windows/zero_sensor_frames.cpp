/*
 * Shows and edits the zero value of one sensor, with a choice of method for pin sensors. The base
 * class creates the shared controls without a layout; each derived constructor places them in its
 * grid and then calls ShowZeroValue. Leaving the field validates and reformats the text, but the
 * number reaches the sensor only through StoreSettings, while a method picked by the user is
 * written at once. The sensor can be null, as after ReleaseSensor, so the handlers check for it.
 */
#include "online/windows/zero_sensor_frames.h"

#include "channels/units/display_units.h"
#include "foundation/prompt.h"
#include "online/zero_sensor.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <exception>

TZeroSensorFrameBase::TZeroSensorFrameBase(std::unique_ptr<CZeroSensor> sensor, QWidget* parent)
    : QWidget(parent), m_sensor(std::move(sensor))
{
    move(8, 12);
    LabelZeroXTo = new QLabel(QStringLiteral("zero value :"), this);
    LabelZeroXTo->setObjectName("LabelZeroXTo");
    EditZeroValue = new QLineEdit(this);
    EditZeroValue->setObjectName("EditZeroValue");
    LabelZeroXTo->setBuddy(EditZeroValue);
    LabelUnits = new QLabel(this);
    LabelUnits->setObjectName("LabelUnits");
    // Lets eventFilter see the focus leave the field without a subclass of QLineEdit.
    EditZeroValue->installEventFilter(this);
}

TZeroSensorFrameBase::~TZeroSensorFrameBase() = default;

void TZeroSensorFrameBase::ShowZeroValue()
{
    if (m_sensor && m_sensor->GetInfo().GetChannelId() > 0) {
        const DisplayUnits units = m_sensor->GetUnits();
        // The number is formatted without units, because these have their own label beside the
        // field.
        EditZeroValue->setText(QString::fromStdString(units.ValueToText(m_sensor->GetInfo().GetZeroValue(), false)));
        LabelUnits->setText(QString::fromStdString(units.GetAbbreviation()));
        EditZeroValue->setEnabled(true);
    } else {
        EditZeroValue->clear();
        LabelUnits->clear();
        EditZeroValue->setEnabled(false);
    }
}

bool TZeroSensorFrameBase::eventFilter(QObject* watched, QEvent* event)
{
    // The event is still passed on after the exit check, so the line edit does its own focus
    // handling too.
    if (watched == EditZeroValue && event->type() == QEvent::FocusOut)
        EditZeroValueExit();
    return QWidget::eventFilter(watched, event);
}

bool TZeroSensorFrameBase::ValidateSettings()
{
    if (!m_sensor)
        return false;
    if (!m_sensor->IsCalibrated())
        return true;
    try {
        // A trial parse: TextToValue reports bad text by throwing, and the result is dropped here.
        m_sensor->GetUnits().TextToValue(EditZeroValue->text().toStdString());
        return true;
    } catch (const std::exception& e) {
        QWidget* top = window();
        ShowMessageBox(QString::fromStdString(e.what()), top ? top->windowTitle() : QString(),
                       MB_OK | MB_ICONWARNING);
        EditZeroValue->setFocus();
        return false;
    }
}

void TZeroSensorFrameBase::EditZeroValueExit()
{
    // ValidateSettings also fails without a sensor, so m_sensor is not null past this block.
    if (!ValidateSettings()) {
        EditZeroValue->setFocus();
        return;
    }
    if (m_sensor->IsCalibrated()) {
        // Parsing and formatting again puts the typed number into the form ValueToText gives. The
        // same text has just passed the trial parse for a calibrated sensor.
        const DisplayUnits units = m_sensor->GetUnits();
        EditZeroValue->setText(
            QString::fromStdString(units.ValueToText(units.TextToValue(EditZeroValue->text().toStdString()), false)));
    }
}

void TZeroSensorFrameBase::StoreSettings()
{
    if (!m_sensor)
        return;
    try {
        // The text is parsed before SetZeroValue is called, so a throw leaves the earlier value in
        // place. Calibration is not asked for here: an uncalibrated sensor also takes a text that
        // parses.
        m_sensor->GetInfo().SetZeroValue(m_sensor->GetUnits().TextToValue(EditZeroValue->text().toStdString()));
    } catch (const std::exception&) {
    }
}

TZeroSensorCommsFrame::TZeroSensorCommsFrame(std::unique_ptr<CZeroSensor> sensor, QWidget* parent)
    : TZeroSensorFrameBase(std::move(sensor), parent)
{
    setObjectName("ZeroSensorCommsFrame");
    auto* layout = new QGridLayout(this);
    layout->addWidget(LabelZeroXTo, 0, 0);
    layout->addWidget(EditZeroValue, 0, 1);
    layout->addWidget(LabelUnits, 0, 2);
    layout->setColumnStretch(1, 1);
    ShowZeroValue();
}

TZeroSensorPinFrame::TZeroSensorPinFrame(std::unique_ptr<CZeroSensor> sensor, QWidget* parent)
    : TZeroSensorFrameBase(std::move(sensor), parent)
{
    setObjectName("ZeroSensorPinFrame");
    auto* methodLabel = new QLabel(QStringLiteral("&Method :"), this);
    methodLabel->setObjectName("Label2");
    ComboBoxMethod = new QComboBox(this);
    ComboBoxMethod->setObjectName("ComboBoxMethod");
    // Each item carries its method number as data, which findData and currentData use instead of
    // the item's position.
    ComboBoxMethod->addItem(QStringLiteral("Input"), QVariant::fromValue(CZeroSensor::kInputMethod));
    ComboBoxMethod->addItem(QStringLiteral("Output"), QVariant::fromValue(CZeroSensor::kOutputMethod));
    methodLabel->setBuddy(ComboBoxMethod);
    auto* layout = new QGridLayout(this);
    layout->addWidget(methodLabel, 0, 0);
    layout->addWidget(ComboBoxMethod, 0, 1);
    layout->addWidget(LabelZeroXTo, 1, 0);
    layout->addWidget(EditZeroValue, 1, 1);
    layout->addWidget(LabelUnits, 1, 2);
    layout->setColumnStretch(1, 1);
    ShowZeroValue();
    if (m_sensor && m_sensor->GetInfo().GetChannelId() > 0) {
        ComboBoxMethod->setEnabled(m_sensor->CanZeroOutput());
        const int index = ComboBoxMethod->findData(QVariant::fromValue(m_sensor->GetInfo().GetMethod()));
        // A stored method that is neither of the two shows as Input, but the sensor keeps its own
        // number until the user picks an item.
        ComboBoxMethod->setCurrentIndex(index >= 0 ? index : 0);
    } else {
        ComboBoxMethod->setEnabled(false);
        // Without a channel the disabled box rests on item 1, Output, and the label follows it.
        ComboBoxMethod->setCurrentIndex(1);
    }
    // Called with false to set the label to the initial method without writing to the sensor.
    ComboBoxMethodChange(false);
    // The activated signal comes from a user's choice and not from setCurrentIndex, so passing
    // true is right here.
    connect(ComboBoxMethod, &QComboBox::activated, this, [this] { ComboBoxMethodChange(true); });
}

void TZeroSensorPinFrame::ComboBoxMethodChange(bool fromControl)
{
    const std::uint32_t method = ComboBoxMethod->currentData().toUInt();
    LabelZeroXTo->setText(method == CZeroSensor::kOutputMethod ? QStringLiteral("&Zero Output to :")
                                                               : QStringLiteral("&Zero Input to :"));
    if (fromControl && m_sensor)
        m_sensor->GetInfo().SetMethod(method);
}
