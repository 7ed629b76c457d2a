/*
 * Gives the device classes a small concrete calibration and output mode, so that archives naming
 * such objects can be loaded, saved, cloned and compared. InstallFuzzParts hands the free
 * functions below to the device model as hooks, and the two makers recognise a class by the name
 * its object reports when saved. An object made here comes from new and ends through Destroy. Both
 * classes share one counter, raised in their constructors and lowered in their destructors, so its
 * value belongs to the two together.
 */
#pragma once

// The calibration and output-mode stand-ins the real device classes are read
// with: the calibration model and the output setup that own those classes
// are not part of the program yet. Each keeps an int32 body and counts its
// live objects, so a fuzz run sees leaks and double frees as numbers.

#include "calibration/calibration_base.h"
#include "device/auxiliary_mode.h"
#include "device/calibration.h"
#include "device/calibration_interfaces.h"
#include "device/device_pin.h"
#include "device/interface_id.h"
#include "device/pin_calibration_check.h"
#include "foundation/stream_io.h"

#include <cstdint>
#include <span>
#include <string>

namespace kvrfuzz {

// Inline gives the whole program a single counter, however many source files include this header.
inline int g_liveParts = 0;

class CFuzzCalibration final : public CCalibrationBase {
public:
    static constexpr const char* kClassName = "CFuzzCalibration";

    CFuzzCalibration() { ++g_liveParts; }
    // ICalibration is named here because it is a virtual base, which the most derived class has to
    // construct itself. The copy raises the counter too; otherwise the destructor of a clone would
    // take it below the true number.
    CFuzzCalibration(const CFuzzCalibration& other)
        : ICalibration(), CCalibrationBase(other), Stored(other.Stored)
    {
        ++g_liveParts;
    }
    ~CFuzzCalibration() override { --g_liveParts; }

    void Load(std::istream& stream, int) override { ReadStreamInt(stream, Stored); }
    void Save(std::ostream& stream, int) override { WriteStreamInt(stream, Stored); }
    int GetVersion() override { return 1; }
    std::string GetClassName() const override { return kClassName; }
    // Valid only for objects made with new, as the makers and Clone do.
    void Destroy() override { delete this; }
    ICalibration* Clone(IInputPin*) const override { return new CFuzzCalibration(*this); }
    bool IsEqual(const ICalibration* other) const override
    {
        // The cast yields null for a null pointer and for any other class, so both compare
        // unequal. The id takes no part.
        const auto* same = dynamic_cast<const CFuzzCalibration*>(other);
        return same && same->Stored == Stored;
    }
    std::string GetDescription() const override { return {}; }

    std::int32_t Stored = 0;
};

class CFuzzOutputMode final : public IAuxiliaryMode {
public:
    static constexpr const char* kClassName = "CFuzzOutputMode";

    CFuzzOutputMode() { ++g_liveParts; }
    // Only Stored is copied; the interface part starts afresh.
    CFuzzOutputMode(const CFuzzOutputMode& other) : IAuxiliaryMode(), Stored(other.Stored) { ++g_liveParts; }
    ~CFuzzOutputMode() override { --g_liveParts; }

    void Load(std::istream& stream, int) override { ReadStreamInt(stream, Stored); }
    void Save(std::ostream& stream, int) override { WriteStreamInt(stream, Stored); }
    int GetVersion() override { return 1; }
    std::string GetClassName() const override { return kClassName; }
    void Destroy() override { delete this; }
    IAuxiliaryMode* Clone(IOutputPin*) const override { return new CFuzzOutputMode(*this); }
    bool IsEqual(const IAuxiliaryMode* other) const override
    {
        const auto* same = dynamic_cast<const CFuzzOutputMode*>(other);
        return same && same->Stored == Stored;
    }
    std::string GetDescription() const override { return "fuzz"; }
    // The caller's 40 bytes stay as they were.
    void WriteOutputRecord(std::span<std::uint8_t, 40>) const override {}
    // Stays null even after SetOutputPin, which ignores its pin.
    IOutputPin* GetOutputPin() const override { return nullptr; }
    void SetOutputPin(IOutputPin*) override {}
    std::int32_t GetMode() const override { return 1; }
    void SetMode(std::int32_t) override {}
    std::string GetModeName() const override { return "fuzz"; }

    std::int32_t Stored = 0;
};

// Answers null for any class name but its own. The caller gets a new object with the id set and
// Stored at 0, ready for Load.
inline ICalibration* MakeFuzzCalibration(const std::string& className, const std::string& id)
{
    if (className != CFuzzCalibration::kClassName)
        return nullptr;
    auto* calibration = new CFuzzCalibration();
    calibration->SetId(id);
    return calibration;
}

inline IAuxiliaryMode* MakeFuzzOutputMode(const std::string& className, const std::string& id)
{
    if (className != CFuzzOutputMode::kClassName)
        return nullptr;
    auto* mode = new CFuzzOutputMode();
    mode->SetId(id);
    return mode;
}

inline bool HasFuzzCalibration(const IInputPin* pin)
{
    return pin->GetCalibration() != nullptr;
}

// Puts a new calibration with Stored 0 on the pin and reports success in every case.
inline bool MakeDefaultFuzzCalibration(IInputPin& pin)
{
    pin.SetCalibration(new CFuzzCalibration());
    return true;
}

// Installs the makers and checks the device model asks for.
inline void InstallFuzzParts()
{
    SetCalibrationMaker(&MakeFuzzCalibration);
    SetAuxiliaryModeMaker(&MakeFuzzOutputMode);
    SetPinCalibratedCheck(&HasFuzzCalibration);
    SetDefaultCalibrationMaker(&MakeDefaultFuzzCalibration);
}

} // namespace kvrfuzz
