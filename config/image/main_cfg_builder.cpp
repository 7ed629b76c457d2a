/*
 * Fills the image from the Enter and Leave calls of one walk over the device tree. The position
 * kept in m_ctx.Mode picks the block, pin counters and output records in use: BeginRoot opens the
 * logger, BeginSlave a device below it, and LeaveDevice closes them again. Records are placed by
 * pin position, so the counters also advance for pins that get no record. The logging list and the
 * CAN templates are read from the same image and must be in place before the walk.
 */
#include "config/image/main_cfg_builder.h"

#include "config/document/config_image.h"
#include "config/document/device_config_t.h"
#include "config/image/image_build_layout.h"
#include "config/image/input_pin_record.h"
#include "config/image/phase_reference_check.h"
#include "device/auxiliary_mode.h"
#include "device/calibration.h"
#include "device/calibration_interfaces.h"
#include "device/dash_logger_traits.h"
#include "device/device_pin.h"
#include "device/hardware_checks.h"
#include "device/interface_id.h"
#include "device/kvr/dev_wft.h"
#include "device/pins_manager.h"
#include "device/quarn_device.h"
#include "device/slave_devices_mgr.h"
#include "foundation/feedback_collector.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

namespace ib = image_build;
using image_build::Put16;

namespace {

constexpr int kErrorKind = 1;
constexpr std::int16_t kKvrLoggerType = 6;
constexpr std::int16_t kLoggerCanBus = -1;
constexpr std::int32_t kFirstExpanderOutput = 8;
constexpr std::int32_t kSecondExpanderOutput = 16;
constexpr std::int16_t kFastExpanderRate = 160;
constexpr std::int16_t kSlowExpanderRate = 40;

const std::vector<std::int16_t>& ExpanderTypes()
{
    static const std::vector<std::int16_t> types {4, 5};
    return types;
}

std::string DescribeDevice(const IQuarnDevice& device) { return device.GetName() + "(" + device.GetHardwareName() + ")"; }

} // namespace

template <class Dev>
CMainCFGBuilder<Dev>::CMainCFGBuilder(std::uint8_t* image, CFeedbackCollector* feedback)
    : m_image(image), m_feedback(feedback)
{
    // Areas no device claims read as zeros afterwards.
    std::memset(m_image + ib::kOutputArea, 0, ib::kOutputAreaBytes);
    // The record fillers rely on these zeros: a pin that is not buildable leaves its record
    // untouched, and a speed input that is not magnetic writes no point count.
    std::memset(m_image + ib::kDeviceBlockArea, 0, ib::kDeviceBlockAreaBytes);
}

// Returns true even for a device it cannot place, so the walk goes on into that device's children.
// They raise Nested as well, and LeaveDevice brings it back down one device at a time.
template <class Dev>
bool CMainCFGBuilder<Dev>::EnterDevice(IQuarnDevice& device)
{
    if (m_ctx.Mode == 0) {
        BeginRoot(device);
    } else if (m_ctx.Mode == 1) {
        BeginSlave(device);
    } else {
        // The image has no place for the devices of a peripheral.
        ++m_ctx.Nested;
        AddError(DescribeDevice(device) + " cannot be configured: it is connected to another peripheral.\n");
    }
    return true;
}

template <class Dev>
void CMainCFGBuilder<Dev>::BeginRoot(IQuarnDevice& device)
{
    std::vector<std::int16_t> baseIds;
    if (auto* slaves = InterfaceOf<ISlaveDevicesMgr>(&device)) {
        const int buses = std::clamp<int>(slaves->GetBusCount(), 0, ISlaveDevicesMgr::kBusTableSize);
        for (int bus = 0; bus < buses; ++bus)
            baseIds.push_back(slaves->GetBusBaseId(static_cast<std::uint16_t>(bus)));
    }
    m_ctx.CanIds.Reset(baseIds);
    // A KVR logger keeps its own inputs elsewhere; other loggers use block 0.
    m_ctx.LoggerBlock = InterfaceOf<IPinsManager>(&device) && device.GetHardwareType() != kKvrLoggerType;
    // Block 0 is reserved up front when the logger uses one, so the first peripheral gets block 1;
    // otherwise the first peripheral gets block 0.
    m_ctx.BlockCount = m_ctx.LoggerBlock ? 1 : 0;
    m_ctx.Mode = 1;
    m_ctx.LoggerInput = m_ctx.LoggerSpeed = m_ctx.LoggerOutput = 0;
}

template <class Dev>
void CMainCFGBuilder<Dev>::BeginSlave(IQuarnDevice& device)
{
    m_ctx.Block = m_ctx.BlockCount < ib::kDeviceBlocks
        ? m_image + ib::kDeviceBlockArea + m_ctx.BlockCount * ib::kDeviceBlockBytes
        : nullptr;
    if (!m_ctx.Block)
        AddError(DescribeDevice(device) + " cannot be configured: the configuration has room for 8 I/O devices.\n");
    m_ctx.CanBus = device.GetCanBus();
    if (!m_ctx.CanIds.HasBus(m_ctx.CanBus))
        AddError(DescribeDevice(device) + " cannot be configured: the logger has no CAN bus " +
                 std::to_string(m_ctx.CanBus) + ".\n");
    // Runs for expanders and for devices without a block too, so they draw on the allocator just
    // like the others.
    const std::int16_t canId = m_ctx.CanIds.Take(m_ctx.CanBus, device.GetCanIdCount());
    // These counters restart for each device below the logger. The logger's own are left alone, so
    // its numbering carries on when the walk returns to it.
    m_ctx.SlaveInput = m_ctx.SlaveSpeed = m_ctx.SlaveOutput = 0;
    m_ctx.ExpanderInput = m_ctx.ExpanderSpeed = m_ctx.ExpanderOutput = 0;

    if (!device.IsExpanderType()) {
        if (m_ctx.Block) {
            Put16(m_ctx.Block, ib::kBlockDiagnosticChannel, device.GetDiagnosticChannel());
            WriteHeader(m_ctx.Block, device, canId);
            ValidateBlock(m_ctx.Block);
        }
        m_ctx.Mode = 2;
        return;
    }
    // An ordinal of 1 gives expander 0 and 2 gives expander 1. The index also goes into the serial
    // and CAN bus fields, where WriteHeader puts the device's own values.
    const std::int32_t expander = device.GetOrdinalAmongTypes(ExpanderTypes()) - 1;
    if (m_ctx.Block) {
        Put16(m_ctx.Block, ib::kBlockDiagnosticChannel, 0);
        Put16(m_ctx.Block, ib::kHeaderHardwareType, device.GetHardwareType());
        Put16(m_ctx.Block, ib::kHeaderSerial, expander);
        Put16(m_ctx.Block, ib::kHeaderConstant, ib::kHeaderConstantValue);
        Put16(m_ctx.Block, ib::kHeaderCanId, canId);
        Put16(m_ctx.Block, ib::kHeaderPacket, ExpanderRate(expander));
        Put16(m_ctx.Block, ib::kHeaderCanBus, expander);
    }
    // The output area has records for two expanders.
    m_ctx.ExpanderOutputBase = expander == 0 ? kFirstExpanderOutput : expander == 1 ? kSecondExpanderOutput : -1;
    m_ctx.Mode = 3;
}

template <class Dev>
void CMainCFGBuilder<Dev>::LeaveDevice(IQuarnDevice& device)
{
    // While a device below a peripheral is open, Mode still describes the peripheral. Without this
    // return, leaving the child would close the parent's block before its remaining pins are
    // written.
    if (m_ctx.Nested > 0) {
        --m_ctx.Nested;
        return;
    }
    switch (m_ctx.Mode) {
    case 1:
        EndRoot(device);
        break;
    case 2:
        if (m_ctx.Block) {
            // The check runs while the 32-bit values are still unswapped, so it has to stay ahead
            // of FinishDeviceBlockRecords.
            ValidateBlock(m_ctx.Block);
            FinishDeviceBlockRecords(m_ctx.Block);
        }
        EndSlave();
        break;
    case 3:
        if (m_ctx.Block)
            FinishDeviceBlockRecords(m_ctx.Block);
        EndSlave();
        break;
    default:
        break;
    }
}

// Counts the device even when it had no block, so BlockCount can pass 8: a logger block and nine
// peripherals make 10. BeginSlave then keeps giving null, and EndRoot stores 8.
template <class Dev>
void CMainCFGBuilder<Dev>::EndSlave()
{
    ++m_ctx.BlockCount;
    m_ctx.Block = nullptr;
    m_ctx.Mode = 1;
}

template <class Dev>
void CMainCFGBuilder<Dev>::EndRoot(IQuarnDevice& device)
{
    if (m_ctx.LoggerBlock) {
        std::uint8_t* block = m_image + ib::kDeviceBlockArea;
        // The logger's header is written on leaving, after the devices below it have taken their
        // identifiers.
        const std::int16_t canId = m_ctx.CanIds.Peek(0, device.GetCanIdCount());
        Put16(block, ib::kBlockDiagnosticChannel, device.GetDiagnosticChannel());
        WriteHeader(block, device, canId);
        ValidateBlock(block);
        // Replaces the bus that WriteHeader stored, so it has to come after that call.
        Put16(block, ib::kHeaderCanBus, kLoggerCanBus);
        FinishDeviceBlockRecords(block);
    }
    Put16(m_image, ib::kBlockCountOffset, std::min(m_ctx.BlockCount, ib::kDeviceBlocks));
    m_ctx.Mode = 0;
}

template <class Dev>
void CMainCFGBuilder<Dev>::WriteHeader(std::uint8_t* block, IQuarnDevice& device, std::int16_t canId)
{
    Put16(block, 0, 0);
    Put16(block, 2, 0);
    Put16(block, ib::kHeaderHardwareType, device.GetHardwareType());
    Put16(block, ib::kHeaderSerial, device.GetSerialNumber());
    Put16(block, ib::kHeaderConstant, ib::kHeaderConstantValue);
    Put16(block, ib::kHeaderCanId, canId);
    Put16(block, ib::kHeaderCanBus, device.GetCanBus());
}

// A peripheral is checked on entry, before its pins are filled, and again on leaving. A result of
// 0 or less leaves the packet field as it was, so a value from the first check can remain.
template <class Dev>
void CMainCFGBuilder<Dev>::ValidateBlock(std::uint8_t* block)
{
    const std::int32_t result =
        CheckPinConfiguration(std::span<const std::uint8_t>(block, ib::kDeviceBlockBytes), m_feedback);
    if (result > 0)
        Put16(block, ib::kHeaderPacket, result);
}

// Takes the first CAN template of the expander's kind and picks the rate from masked bits of its
// base address. For expander 0 an address of 0x10 gives 160 and 0x0F gives 40; for expander 1 the
// wider mask makes 0x08 give 160 too. Without a matching template the rate is 0.
template <class Dev>
std::int16_t CMainCFGBuilder<Dev>::ExpanderRate(std::int32_t expander) const
{
    if (expander != 0 && expander != 1)
        return 0;
    const std::int16_t kind = expander == 0 ? 12 : 14;
    const std::uint16_t mask = expander == 0 ? 0xF0 : 0xF8;
    for (std::int32_t i = 0; i < ib::kCanTemplateCount; ++i) {
        const std::int32_t entry = ib::kCanTemplates + i * ib::kCanTemplateBytes;
        if (ReadImageInt16(m_image, entry) != kind)
            continue;
        const auto address = static_cast<std::uint16_t>(ReadImageInt16(m_image, entry + ib::kCanTemplateBaseAddress));
        return (address & mask) != 0 ? kFastExpanderRate : kSlowExpanderRate;
    }
    return 0;
}

// Gives a reference so that callers can advance the counter in place. They must rule out Mode 0
// first, which would fall through to the expander's counter; SpeedIndex and OutputIndex work the
// same way.
template <class Dev>
std::int32_t& CMainCFGBuilder<Dev>::InputIndex()
{
    return m_ctx.Mode == 1 ? m_ctx.LoggerInput : m_ctx.Mode == 2 ? m_ctx.SlaveInput : m_ctx.ExpanderInput;
}

template <class Dev>
std::int32_t& CMainCFGBuilder<Dev>::SpeedIndex()
{
    return m_ctx.Mode == 1 ? m_ctx.LoggerSpeed : m_ctx.Mode == 2 ? m_ctx.SlaveSpeed : m_ctx.ExpanderSpeed;
}

template <class Dev>
std::int32_t& CMainCFGBuilder<Dev>::OutputIndex()
{
    return m_ctx.Mode == 1 ? m_ctx.LoggerOutput : m_ctx.Mode == 2 ? m_ctx.SlaveOutput : m_ctx.ExpanderOutput;
}

template <class Dev>
std::uint8_t* CMainCFGBuilder<Dev>::CurrentBlock() const
{
    if (m_ctx.Mode == 1)
        return m_ctx.LoggerBlock ? m_image + ib::kDeviceBlockArea : nullptr;
    return m_ctx.Block;
}

// A pin that is not buildable still uses up its slot, which stays zero, and raises no error when
// it lies past the 57th.
template <class Dev>
bool CMainCFGBuilder<Dev>::EnterInputPin(IInputPin& pin)
{
    if (m_ctx.Mode == 0 || m_ctx.Nested > 0)
        return true;
    std::uint8_t* block = CurrentBlock();
    std::int32_t& index = InputIndex();
    const bool buildable = IsBuildablePin(pin);
    if (block && index < ib::kInputRecords)
        FillInputPinRecord(block + ib::kInputRecordsOffset + index * ib::kInputRecordBytes, pin, m_image, m_feedback);
    else if (block && buildable)
        AddError(DescribeBuildPin(pin) + " cannot be configured: a device has room for 57 input pins.\n");
    ++index;

    const auto* speed = InterfaceOf<ISpeedCalibration>(pin.GetCalibration());
    if (!speed || !block || !buildable)
        return true;
    const std::int32_t speedIndex = SpeedIndex();
    if (speedIndex < ib::kSpeedRecords)
        FillSpeedInputRecord(block + ib::kSpeedRecordsOffset + speedIndex * ib::kSpeedRecordBytes, *speed);
    else
        AddError(DescribeBuildPin(pin) + " cannot be configured: a device has room for 4 speed inputs.\n");
    return true;
}

// Advances on leaving, so EnterInputPin sees the index of the current pin. It goes by IsSpeed
// alone, so a speed pin that wrote no record still takes up a slot.
template <class Dev>
void CMainCFGBuilder<Dev>::LeaveInputPin(IInputPin& pin)
{
    if (m_ctx.Mode != 0 && m_ctx.Nested == 0 && pin.IsSpeed())
        ++SpeedIndex();
}

template <class Dev>
bool CMainCFGBuilder<Dev>::EnterOutputPin(IOutputPin& pin)
{
    // Cleared first, so that an early return cannot leave EnterAuxiliaryMode writing into the
    // previous output's record.
    m_ctx.OutputRecord = nullptr;
    if (m_ctx.Mode == 0 || m_ctx.Nested > 0)
        return true;
    // A peripheral left out of the image leaves its outputs out too.
    if (m_ctx.Mode != 1 && !m_ctx.Block)
        return true;
    const std::int32_t index = OutputIndex();
    std::int32_t record = -1;
    if (index < ib::kOutputsPerDevice)
        record = m_ctx.Mode == 3 ? (m_ctx.ExpanderOutputBase < 0 ? -1 : m_ctx.ExpanderOutputBase + index) : index;
    if (record >= 0) {
        m_ctx.OutputRecord = m_image + ib::kOutputArea + record * ib::kOutputRecordBytes;
        Put16(m_ctx.OutputRecord, ib::kOutputEnabledOffset, pin.IsEnabled() ? 1 : 0);
    } else if (pin.IsEnabled() || pin.GetAuxiliaryMode()) {
        // A disabled output without an auxiliary mode is dropped silently. An index still in range
        // here means that the expander had no output base.
        const IQuarnDevice* device = pin.GetDevice();
        const std::string room = index < ib::kOutputsPerDevice ? "the configuration has outputs for two expanders"
                                                               : "a device has room for 8 outputs";
        AddError(pin.GetName() + " of " + (device ? DescribeDevice(*device) : std::string("()")) +
                 " cannot be configured: " + room + ".\n");
    }
    return true;
}

template <class Dev>
void CMainCFGBuilder<Dev>::LeaveOutputPin(IOutputPin&)
{
    m_ctx.OutputRecord = nullptr;
    if (m_ctx.Mode != 0 && m_ctx.Nested == 0)
        ++OutputIndex();
}

template <class Dev>
bool CMainCFGBuilder<Dev>::EnterAuxiliaryMode(IAuxiliaryMode& mode)
{
    if (m_ctx.Mode == 0 || m_ctx.Nested > 0 || !m_ctx.OutputRecord)
        return true;
    mode.WriteOutputRecord(std::span<std::uint8_t, ib::kOutputRecordBytes>(m_ctx.OutputRecord, ib::kOutputRecordBytes));
    // The image has a single video sync record, so with several such modes the last one visited
    // stays.
    if (const auto* sync = InterfaceOf<IVideoSyncAuxiliaryMode>(&mode)) {
        std::uint8_t* record = m_image + ib::kVideoSyncRecord;
        const CHANX channel = sync->GetSyncChannel();
        Put16(record, 0, channel.ID);
        Put16(record, 2, channel.X);
        Put16(record, 4, sync->GetFrequency());
        Put16(record, 6, sync->GetBaudDiv());
        Put16(record, 8, sync->GetPeriod());
    }
    return true;
}

template <class Dev>
void CMainCFGBuilder<Dev>::AddError(const std::string& text)
{
    if (m_feedback)
        m_feedback->AddFeed(kErrorKind, text);
}

template <class Dev>
bool BuildDeviceTreeImage(std::uint8_t* image, IQuarnDevice* root, std::uint16_t serialNumber,
                          CFeedbackCollector& collector)
{
    if (!image || !root)
        return false;
    // Set before the walk, because WriteHeader reads the serial number back from the root.
    root->SetSerialNumber(serialNumber);
    CMainCFGBuilder<Dev> builder(image, &collector);
    root->Accept(builder);
    // Errors the collector held before the call count too. On false the image may already have
    // been changed.
    return collector.ErrorCount() == 0;
}

// The members are defined in this source file, so other sources can link only against the device
// types instantiated here.
template class CMainCFGBuilder<Dev_WFT>;
template class CMainCFGBuilder<Dev_RQV3>;
template class CMainCFGBuilder<Dev_NQV3>;
template class CMainCFGBuilder<Dev_HQV3>;

template bool BuildDeviceTreeImage<Dev_WFT>(std::uint8_t*, IQuarnDevice*, std::uint16_t, CFeedbackCollector&);
template bool BuildDeviceTreeImage<Dev_RQV3>(std::uint8_t*, IQuarnDevice*, std::uint16_t, CFeedbackCollector&);
template bool BuildDeviceTreeImage<Dev_NQV3>(std::uint8_t*, IQuarnDevice*, std::uint16_t, CFeedbackCollector&);
template bool BuildDeviceTreeImage<Dev_HQV3>(std::uint8_t*, IQuarnDevice*, std::uint16_t, CFeedbackCollector&);
