#pragma once

#include "conversion/cfg_convert.h"
#include "conversion/gen2_sections.h"

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

class CDeviceConfig;
class CExpander;
class ICalibration;
class IInputPin;
class IQuarnDevice;

enum class Gen2RecordKind { Analog, Lambda, Switch, Digital, Speed };

// One group of input records of the main device: where it lies in the input
// section, how many records, the pin list entry of its first record and how
// its records are imported.
struct Gen2InputGroup {
    std::int32_t Offset = 0;
    std::int32_t Count = 0;
    std::int32_t FirstEntry = 0;
    Gen2RecordKind Kind = Gen2RecordKind::Analog;
    std::int32_t RecordBytes = 0;
    // Names looked up instead of the pin list's (record i takes entry i);
    // such a group's records skip their pin type test.
    std::vector<std::string> LookupNames;
};

// What one instance of the import does differently from the others.
struct Gen2ImportTraits {
    // Hardware type whose pin names the main device's records take.
    std::int16_t MainHardwareType = 0;
    std::vector<Gen2InputGroup> MainGroups;
    // Gen-3 pin numbers of the reference codes 16 to 23; any other code is 0.
    std::array<std::int16_t, 8> ReferencePins {};
    // An expander's digital record that names any reference gets pin 0.
    bool ExpanderReferencesZero = false;
    std::size_t CommsBytes = gen2::kDashCommsBytes;
    std::int32_t CanSectionsOffset = 8052;
    std::int32_t CanSectionCount = 16;
    // Image offset of the expander block the expanders are stored in; -1
    // for none.
    std::int32_t ExpanderBlockOffset = -1;
    // A new expander device of hardware type 4 or 5 for the root, not yet
    // attached; null when the root takes none.
    IQuarnDevice* (*CreateExpander)(std::int16_t hardwareType, IQuarnDevice* root) = nullptr;
    // Both logging-rate passes on the configuration of the instance's kind.
    void (*UpgradeLoggingRates)(CDeviceConfig& config) = nullptr;
};

// The traits of the three instances: RQV2 45 into RQV3, NQV 16 into HQV3,
// KVR 16 into KVR 17.
const Gen2ImportTraits& GetRqv3ImportTraits();
const Gen2ImportTraits& GetHqv3ImportTraits();
const Gen2ImportTraits& GetKvrImportTraits();

// Rebuilds the device tree of a configuration upgraded across the generation
// boundary from the three second-generation sections that the image has no
// place for: the inputs of the main device and the expanders with their
// calibrations, the outputs, the expanders' CAN addresses; then fixes the
// logging rates, validates and tells the user which pins need attention.
class CGen2toGen3Importer : public CDeviceConfigConversion {
public:
    // Copies the sections; each must hold at least its section's bytes (the
    // comms section the traits' size), else std::invalid_argument.
    CGen2toGen3Importer(const Gen2ImportTraits& traits, std::span<const std::uint8_t> inputs,
                        std::span<const std::uint8_t> outputs, std::span<const std::uint8_t> comms);

    // False for a null configuration or one without a root device.
    bool Convert(CDeviceConfig* config) override;

    using PinMap = std::map<std::string, IInputPin*>;
    using RecordImporter = void (CGen2toGen3Importer::*)(const gen2::Bytes& record, IInputPin& pin);

    // Each record whose channel is not 0 goes to the pin named by entry
    // first + i of the hardware type: reset, given the channel and its
    // default calibration, then filled by the importer. A name the device
    // lacks skips its record.
    void ImportInputRecords(const gen2::Bytes& records, std::int32_t recordBytes, std::int32_t firstEntry,
                            std::int32_t count, std::int16_t hardwareType, PinMap& pins, RecordImporter importer,
                            const std::vector<std::string>& lookupNames = {});
    void ImportAnalogInput(const gen2::Bytes& record, IInputPin& pin);
    void ImportLambdaInput(const gen2::Bytes& record, IInputPin& pin);
    void ImportSwitchInput(const gen2::Bytes& record, IInputPin& pin);
    // The switch rules without the switch type test.
    void ImportSwitchInputOnAnyPin(const gen2::Bytes& record, IInputPin& pin);
    void ImportDigitalInput(const gen2::Bytes& record, IInputPin& pin);
    void ImportSpeedInput(const gen2::Bytes& record, IInputPin& pin);
    void ImportCalibrationTable(std::int16_t method, const gen2::Bytes& table, ICalibration& calibration);
    // Gives the pins waiting for a phase reference the one reference pin of
    // the device, when there is exactly one; empties both lists.
    void ApplyPendingReferencePins();
    std::int16_t MapGen2ReferencePin(std::int16_t code) const;

    // Raised texts and lists the user is shown.
    static std::string ValidationMessage(const std::vector<std::string>& feedback);

private:
    void ImportMainDevice(IQuarnDevice& root);
    IQuarnDevice* ImportExpander(int index, IQuarnDevice& root);
    bool AnyRecordConfigured(int index) const;
    void ImportExpanderCanAddress(const CExpander& expander, IQuarnDevice& device) const;
    void ImportOutputs(const gen2::Bytes& records, IQuarnDevice& device);
    void ImportReferencePin(IInputPin& pin, std::int16_t code);
    void ReportUnloadedOutputs() const;

    const Gen2ImportTraits& m_traits;
    std::vector<std::uint8_t> m_inputs;
    std::vector<std::uint8_t> m_outputs;
    std::vector<std::uint8_t> m_comms;
    std::vector<std::uint16_t> m_pendingNumbers;
    std::vector<IInputPin*> m_pendingPins; // not owned
    bool m_importingExpander = false;
    std::vector<std::string> m_outputsOfUnknownMode;
};
