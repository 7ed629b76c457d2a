#include "tests/device/pin_test_support.h"

#include "device/pins_manager.h"

#include <gtest/gtest.h>

namespace pintest {

IPinsManager& PinsOf(IQuarnDevice& device)
{
    IPinsManager* pins = InterfaceOf<IPinsManager>(&device);
    if (!pins)
        throw std::logic_error("device without pins");
    return *pins;
}

std::vector<IInputPin*> InputPinsOf(IQuarnDevice& device)
{
    std::vector<IInputPin*> pins;
    PinsOf(device).GetInputPins(pins);
    return pins;
}

std::vector<IOutputPin*> OutputPinsOf(IQuarnDevice& device)
{
    std::vector<IOutputPin*> pins;
    PinsOf(device).GetOutputPins(pins);
    return pins;
}

namespace {

ICalibration* MakeCalibration(const std::string& className, const std::string& id)
{
    if (className != "CTestCalibration")
        return nullptr;
    auto* calibration = new CTestCalibration();
    calibration->SetId(id);
    return calibration;
}

IAuxiliaryMode* MakeMode(const std::string& className, const std::string& id)
{
    if (className != "CTestMode")
        return nullptr;
    auto* mode = new CTestMode();
    mode->SetId(id);
    return mode;
}

bool CalibrationUsable(const IInputPin* pin)
{
    const auto* calibration = dynamic_cast<const CTestCalibration*>(pin->GetCalibration());
    return pin->GetMethod() != 0 && calibration && calibration->Usable;
}

} // namespace

CPinTestEnvironment::CPinTestEnvironment()
    : m_calibrations(CTestCalibration::s_live), m_modes(CTestMode::s_live)
{
    SetCalibrationMaker(&MakeCalibration);
    SetAuxiliaryModeMaker(&MakeMode);
    SetPinCalibratedCheck(&CalibrationUsable);
    DisplayModuleMode = false;
    PersistentRegistry().Clear();
}

CPinTestEnvironment::~CPinTestEnvironment()
{
    SetCalibrationMaker(nullptr);
    SetAuxiliaryModeMaker(nullptr);
    SetPinCalibratedCheck(nullptr);
    DisplayModuleMode = false;
    PersistentRegistry().Clear();
    EXPECT_EQ(CTestCalibration::s_live, m_calibrations) << "calibrations leaked or destroyed twice";
    EXPECT_EQ(CTestMode::s_live, m_modes) << "modes leaked or destroyed twice";
}

} // namespace pintest
