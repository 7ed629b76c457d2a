#pragma once

#include <cstdint>

class IDiagnosticSink;
class IInputPin;
class ISpeedCalibration;

// The input pin and speed input records of a device block: filled from a
// pin and its calibration, then put into the device's word order when the
// block is finished. Records start zeroed; every table count read back from
// a record is bounded by its table.

// Rate in Hz at which the image's normal logging list logs the channel; 50
// for a channel it does not list or an unknown rate code.
std::int32_t GetChannelLoggingRate(const std::uint8_t* image, std::int16_t channelId);

// The builder writes a pin only when it has a channel and a method.
bool IsBuildablePin(const IInputPin& pin);

// Fills the 220-byte record of a buildable pin (anything else is left
// alone); phase reference faults go to the sink.
void FillInputPinRecord(std::uint8_t* record, const IInputPin& pin, const std::uint8_t* image,
                        IDiagnosticSink* sink);

// Fills the 52-byte speed input record from the pin's speed calibration.
void FillSpeedInputRecord(std::uint8_t* record, const ISpeedCalibration& calibration);

// The reverse of the two fillers, for a record as the image holds it (in the
// device's word order): sets the pin's channel, method and settings and its
// calibration's table, levels and pulses per revolution. A record the builder
// leaves empty (no channel or no method) changes nothing and gives false. A
// pin whose calibration does not fit its new method gets its default one.
bool ReadInputPinRecord(const std::uint8_t* record, IInputPin& pin);
void ReadSpeedInputRecord(const std::uint8_t* record, ISpeedCalibration& calibration);

// Word-swaps the 32-bit fields of every input pin and speed input record of
// a 12,768-byte device block.
void FinishDeviceBlockRecords(std::uint8_t* block);

// Orders the first count points ascending by input, each companion value
// moving with its input; a selection sort that keeps the first of equal
// inputs in front.
template <class Value>
void SortTableByInput(std::int32_t* inputs, Value* values, std::int32_t count)
{
    for (std::int32_t i = 0; i + 1 < count; ++i) {
        std::int32_t smallest = i;
        for (std::int32_t j = i + 1; j < count; ++j)
            if (inputs[j] < inputs[smallest])
                smallest = j;
        if (smallest == i)
            continue;
        std::int32_t input = inputs[i];
        inputs[i] = inputs[smallest];
        inputs[smallest] = input;
        Value value = values[i];
        values[i] = values[smallest];
        values[smallest] = value;
    }
}
