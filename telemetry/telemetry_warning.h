#pragma once

#include "channels/units/display_units.h"
#include "config/checks/condition_list.h"
#include "online/live_values.h"

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

// One user-defined alarm over live telemetry values: up to six comparisons in
// rows (a row is all its comparisons, the warning any row), a message, an
// enabled flag and the state its delays and trigger value modifiers need.
class CTelemetryWarning {
public:
    static constexpr int kMaxConditions = 6;
    static constexpr int kMaxMessageLength = 200;

    CTelemetryWarning();

    // The new comparison's index, or -1 when six are in use (nothing changes).
    int AddCondition(const COMPARISON& comparison);
    void ResetEvaluationState();

    // The comparisons' one-line text with the modifier texts.
    std::string GetConditionsText() const;
    // which: 1 the channel, 2 the second channel.
    std::int16_t GetConditionChannel(int index, int which) const;
    DisplayUnits GetConditionChannelUnits(int index, int which) const;
    std::string GetConditionChannelAbbreviation(int index, int which) const;
    bool UsesChannel(std::int16_t channel) const;

    // Searches the 1000 real-time slots only; false without slot data.
    static bool FindSlotValue(const TelemetrySlotIds* slotIds, const TelemetryValueStore* store,
                              std::int16_t channel, std::int32_t& value);

    // One "TELWARN" chunk: header and 374-byte record. Write raises EFileWrite.
    void Write(std::ostream& stream) const;
    // Reads the chunk; false, leaving this warning as it was, for a record
    // whose count is outside 0..6. Short reads raise EFileFormat.
    bool Read(std::istream& stream);

    COMPARISON Conditions[kMaxConditions] = {};
    std::int32_t Count = 0;
    std::string Message;
    bool Enabled = true;
    std::int16_t TriggerOffset[kMaxConditions] = {};
    std::int16_t ResetTimer[kMaxConditions] = {};
    std::uint16_t DelayTimer[kMaxConditions] = {};
    std::uint32_t LastEvaluationTick = 0;
};

// Evaluates the warning once against the slot data; elapsed is hundredths of
// a second since its previous evaluation (0 on the first). Advances the
// delay, reset and trigger state.
bool EvaluateWarningConditions(CTelemetryWarning& warning, const TelemetrySlotIds* slotIds,
                               const TelemetryValueStore* store, std::int16_t elapsed);
