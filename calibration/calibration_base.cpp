/*
 * Implements what the calibrations have in common: copying, resetting, comparing and streaming the
 * shared block. LoadCommon and SaveCommon mirror each other, so a field added to one must be added
 * to the other at the same place. Both pass the pin through CurrentArchive, which therefore has to
 * be the archive that the stream belongs to.
 */
#include "calibration/calibration_base.h"

#include "device/device_pin.h"
#include "device/interface_id.h"
#include "foundation/pointer_record.h"
#include "foundation/stream_io.h"

#include <typeinfo>

// ICalibration is a virtual base, so the most derived class constructs it and this initializer is
// skipped for such objects. Each concrete copy constructor has to name ICalibration() itself, as
// CCalibrationKind does.
CCalibrationBase::CCalibrationBase(const CCalibrationBase& other)
    : ICalibration(), m_pin(other.m_pin), m_name(other.m_name), m_custom(other.m_custom),
      m_editable(other.m_editable), m_fileLoadable(other.m_fileLoadable)
{
}

// The pin and the editable and file-loadable flags survive a reset.
void CCalibrationBase::Reset()
{
    m_name.clear();
    m_custom = false;
}

bool CCalibrationBase::IsEqual(const ICalibration* other) const
{
    if (other == static_cast<const ICalibration*>(this))
        return true;
    // The exact class, so that equality is symmetric: a speed calibration
    // is never equal to the plain calibration it extends.
    if (!other || typeid(*other) != typeid(*this))
        return false;
    // The cast has to be dynamic, since C++ allows no static_cast down from a virtual base.
    const auto* base = dynamic_cast<const CCalibrationBase*>(other);
    return base && base->m_name == m_name && base->m_custom == m_custom;
}

bool CCalibrationBase::Edit(QWidget* owner)
{
    return OpenWindow(CalibrationWindow::Default, owner);
}

bool CCalibrationBase::OpenWindow(CalibrationWindow window, QWidget* owner) const
{
    return OpenCalibrationWindow(window, m_pin, owner);
}

void CCalibrationBase::LoadCommon(std::istream& stream)
{
    m_pin = LoadReferencePointer<IInputPin>(CurrentArchive);
    ReadStreamString(stream, m_name);
    char flag = 0;
    ReadStreamByte(stream, flag);
    // Any byte other than zero reads as true, though SaveCommon writes only 0 or 1.
    m_custom = flag != 0;
    ReadStreamByte(stream, flag);
    m_editable = flag != 0;
    ReadStreamByte(stream, flag);
    m_fileLoadable = flag != 0;
}

void CCalibrationBase::SaveCommon(std::ostream& stream)
{
    SavePointer<IInputPin>(CurrentArchive, m_pin);
    WriteStreamString(stream, m_name);
    WriteStreamByte(stream, m_custom ? 1 : 0);
    WriteStreamByte(stream, m_editable ? 1 : 0);
    WriteStreamByte(stream, m_fileLoadable ? 1 : 0);
}

bool CBasicCalibrationPart::IsValid() const
{
    const IInputPin* pin = GetInputPin();
    return pin && pin->IsLambda() && pin->GetMethod() == 7;
}

std::string CBasicCalibrationPart::GetDescription() const
{
    return "Quarn wide band lambda sensor";
}
