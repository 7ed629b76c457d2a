#pragma once

#include "foundation/diagnostic_sink.h"

#include <cstddef>
#include <cstdint>
#include <span>

struct HardwareTypeInfo;

// Consistency checks of the hardware-type records and of the device blocks
// the configuration builder writes, and the tables that tie a pin group id
// to what its pins can do. The checks change nothing; every finding is one
// line to the sink, level 1 an error and level 2 progress.

// Layout of a device block of the configuration image.
constexpr std::size_t kDeviceBlockPinRecords = 16;
constexpr std::size_t kDeviceBlockPinRecordSize = 220;
constexpr std::size_t kDeviceBlockSpeedRecords = 12556;
constexpr std::size_t kDeviceBlockSpeedRecordSize = 52;
constexpr std::size_t kDeviceBlockSpeedInputs = 4;
// The bytes the check reads.
constexpr std::size_t kDeviceBlockCheckedSize = kDeviceBlockSpeedRecords + kDeviceBlockSpeedInputs * kDeviceBlockSpeedRecordSize;

// 0 when the record's sources, multiplexers and pins fit together; -1 after
// logging the first fault.
std::int32_t CheckHardwareDescription(const HardwareTypeInfo& record, IDiagnosticSink* sink);
// The same without a sink.
std::int32_t CheckHardwareDescription(const HardwareTypeInfo& record);

// -1 when the block is inconsistent with its hardware type; otherwise the
// packet length in bytes while the block's packet length is 0, or the samples
// per packet once it is set. A block shorter than kDeviceBlockCheckedSize
// raises std::invalid_argument.
std::int32_t CheckPinConfiguration(std::span<const std::uint8_t> block, IDiagnosticSink* sink);

// The index-th measurement method offered for the pin group, or 14 past the
// end of its list (and for every group outside 0 to 34).
int PinTypeMeasurementKind(int pinGroupId, int index);
// 0 for the digital and speed groups 5, 6, 13, 14, 15, 25, 26 and 29; -1
// otherwise.
int CheckPinTypeGroup(int pinGroupId);
// 625 for group 29, 16 for every other group.
int PinTypeTimerScale(int pinGroupId);
// The default speed threshold in volts: 3.0 for types 0, 1, 2 and 7, 1.5 for
// 3, 8 and 10, returning 0; 0.0 and -1 for any other type.
int GetDefaultSpeedThreshold(std::int16_t hardwareType, double& value);
