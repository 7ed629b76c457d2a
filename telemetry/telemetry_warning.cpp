/*
 * Holds the comparisons of one warning, stores them as a fixed-size record and evaluates them
 * against live slot values. An evaluation finds each comparison's operands by channel id, applies
 * delay and inversion, and joins the results into rows. A warning that fires moves the trigger
 * levels of its modified comparisons further out, and the reset delay brings them back step by
 * step. That state lives in arrays parallel to Conditions and carries over from one evaluation to
 * the next, so the elapsed time passed in must cover the span since the previous one.
 */
#include "telemetry/telemetry_warning.h"

#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_filers.h"
#include "foundation/file_chunk.h"
#include "foundation/stream_io.h"
#include "platform/exception.h"
#include "online/live_values.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// The record keeps the comparisons as their 28 bytes, little-endian.
static_assert(std::endian::native == std::endian::little);

constexpr const char* kWarningTag = "TELWARN";
constexpr std::int32_t kWarningVersion = 21;
constexpr std::size_t kRecordSize = 374;
constexpr std::size_t kConditionsOffset = 4;
// Six comparisons of 28 bytes follow the 4 bytes of flag and count: 4 + 168 = 172. The message
// field takes 200 more and ends at 372, which leaves the record's last 2 bytes zero.
constexpr std::size_t kMessageOffset = 172;
constexpr std::int32_t kFallbackDataType = 22;

// Both fields are needed: a step of 0 would never move the level, and a count of 0 would cap the
// offset at 0.
bool ModifierInUse(const COMPARISON& comparison)
{
    return comparison.ModifyBy != 0 && comparison.ModifyCount != 0;
}

// The raw result and, with the modifier, whether the value is still beyond
// the previous modifier level.
bool Compare(const COMPARISON& comparison, std::int32_t a, std::int32_t b, std::int32_t m, bool modifier,
             bool& hold)
{
    // m is how far the trigger level has already moved. For "less" with b = 100, a step of 10 and
    // m = 20, the raw result needs a < 80, while hold stays true for a < 90, the level before the
    // last step. The min and max keep the hold level from passing b itself. The operators without
    // an order ignore m and leave hold false.
    const std::int32_t step = comparison.ModifyBy;
    hold = false;
    switch (comparison.Operator) {
    case COMPARE_LESS:
        if (!modifier)
            return a < b;
        hold = a < std::min(b - m + step, b);
        return a < b - m;
    case COMPARE_GREATER:
        if (!modifier)
            return a > b;
        hold = a > std::max(b + m - step, b);
        return a > b + m;
    case COMPARE_LESS_EQUAL:
        if (!modifier)
            return a <= b;
        hold = a <= std::min(b - m + step, b);
        return a <= b - m;
    case COMPARE_GREATER_EQUAL:
        if (!modifier)
            return a >= b;
        hold = a >= std::max(b + m - step, b);
        return a >= b + m;
    case COMPARE_TRUE:
        return a != 0;
    case COMPARE_FALSE:
        return a == 0;
    case COMPARE_EQUAL:
        return a == b;
    case COMPARE_BIT_AND:
        return (a & b) != 0;
    default:
        // "Changed By" and "Updated" have no rule here.
        return false;
    }
}

bool LookUpChannel(std::int16_t id, CHANNEL_LIST_ENTRY& entry)
{
    const ChannelList* list = GetMasterChannelList();
    return id > 0 && list != nullptr && list->TryGetChannel(id, entry);
}

} // namespace

CTelemetryWarning::CTelemetryWarning() = default;

int CTelemetryWarning::AddCondition(const COMPARISON& comparison)
{
    // Count is a public field, so its lower bound is tested as well before it serves as an index.
    if (Count < 0 || Count >= kMaxConditions)
        return -1;
    Conditions[Count] = comparison;
    // Timers and offsets gathered under the old set of comparisons must not carry over to the
    // changed one, so all six entries start again.
    ResetEvaluationState();
    return Count++;
}

void CTelemetryWarning::ResetEvaluationState()
{
    std::fill(std::begin(TriggerOffset), std::end(TriggerOffset), std::int16_t{0});
    std::fill(std::begin(ResetTimer), std::end(ResetTimer), std::int16_t{0});
    std::fill(std::begin(DelayTimer), std::end(DelayTimer), std::uint16_t{0});
    // A last tick of 0 means no previous evaluation to ElapsedHundredths, which then answers 0.
    LastEvaluationTick = 0;
}

std::string CTelemetryWarning::GetConditionsText() const
{
    const int count = std::clamp(Count, 0, kMaxConditions);
    return FormatConditionsText(*CurrentChannelListFiler(), Conditions, count, true);
}

std::int16_t CTelemetryWarning::GetConditionChannel(int index, int which) const
{
    if (index < 0 || index >= kMaxConditions)
        return 0;
    // Any value of which other than 2 selects the first channel.
    return which == 2 ? Conditions[index].Channel2 : Conditions[index].Channel;
}

DisplayUnits CTelemetryWarning::GetConditionChannelUnits(int index, int which) const
{
    CHANNEL_LIST_ENTRY entry;
    if (LookUpChannel(GetConditionChannel(index, which), entry)) {
        try {
            return DisplayUnits(entry.DataType, entry.Units, entry.DecimalExponent, -1);
        } catch (const Exception&) {
            // A dictionary entry with units the table lacks shows plain numbers.
        }
    }
    // Reached for an unset or unknown channel as well as for refused units, so callers get usable
    // units in each of these cases.
    return DisplayUnits(kFallbackDataType, 0, 0, -1);
}

std::string CTelemetryWarning::GetConditionChannelAbbreviation(int index, int which) const
{
    CHANNEL_LIST_ENTRY entry;
    if (!LookUpChannel(GetConditionChannel(index, which), entry))
        return {};
    // The length is bounded by the field, since an abbreviation that fills it has no closing NUL.
    return std::string(entry.Abbreviation, strnlen(entry.Abbreviation, sizeof entry.Abbreviation));
}

bool CTelemetryWarning::UsesChannel(std::int16_t channel) const
{
    const int count = std::clamp(Count, 0, kMaxConditions);
    for (int i = 0; i < count; ++i) {
        const COMPARISON& c = Conditions[i];
        // Unset channels are 0 in the comparisons, so the tests for > 0 keep a query for channel 0
        // from matching them.
        if ((c.Channel > 0 && c.Channel == channel) || (c.Channel2 > 0 && c.Channel2 == channel))
            return true;
    }
    return false;
}

bool CTelemetryWarning::FindSlotValue(const TelemetrySlotIds* slotIds, const TelemetryValueStore* store,
                                      std::int16_t channel, std::int32_t& value)
{
    if (slotIds == nullptr || store == nullptr)
        return false;
    for (int slot = 0; slot < kTelemetryRealTimeSlots; ++slot) {
        // The first slot with the id wins. When none matches, value keeps what the caller put
        // there.
        if ((*slotIds)[slot] == channel) {
            value = GetSlotValue(*store, slot);
            return true;
        }
    }
    return false;
}

void CTelemetryWarning::Write(std::ostream& stream) const
{
    // The record starts zeroed, so a short message is followed by NULs, which Read relies on to
    // find its end. All six comparisons are written, also those beyond Count, and a message over
    // 200 bytes is cut.
    unsigned char record[kRecordSize] = {};
    const std::uint16_t enabled = Enabled ? 1 : 0;
    const auto count = static_cast<std::int16_t>(std::clamp(Count, 0, kMaxConditions));
    std::memcpy(record, &enabled, 2);
    std::memcpy(record + 2, &count, 2);
    std::memcpy(record + kConditionsOffset, Conditions, sizeof Conditions);
    std::memcpy(record + kMessageOffset, Message.data(),
                std::min<std::size_t>(Message.size(), kMaxMessageLength));
    WriteChunkHeader(static_cast<std::int32_t>(kRecordSize), kWarningVersion, kWarningTag, stream);
    WriteStreamBlock(stream, record, sizeof record);
}

bool CTelemetryWarning::Read(std::istream& stream)
{
    TFileChunkHeader header;
    ReadChunkHeader(header, stream);
    unsigned char record[kRecordSize];
    ReadStreamBlock(stream, record, sizeof record);
    std::uint16_t enabled = 0;
    std::int16_t count = 0;
    std::memcpy(&enabled, record, 2);
    std::memcpy(&count, record + 2, 2);
    // The whole record has been consumed by now, so after a refusal the stream already stands at
    // the next chunk. No member is assigned before this test.
    if (count < 0 || count > kMaxConditions)
        return false;
    Enabled = enabled != 0;
    Count = count;
    std::memcpy(Conditions, record + kConditionsOffset, sizeof Conditions);
    // The field need not hold a NUL: a 200-character message fills it.
    const auto* text = reinterpret_cast<const char*>(record + kMessageOffset);
    Message.assign(text, strnlen(text, kMaxMessageLength));
    ResetEvaluationState();
    return true;
}

bool EvaluateWarningConditions(CTelemetryWarning& warning, const TelemetrySlotIds* slotIds,
                               const TelemetryValueStore* store, std::int16_t elapsed)
{
    const int count = std::clamp(warning.Count, 0, CTelemetryWarning::kMaxConditions);
    bool results[CTelemetryWarning::kMaxConditions] = {};
    bool row = false;
    bool anyRow = false;
    for (int i = 0; i < count; ++i) {
        const COMPARISON& c = warning.Conditions[i];
        const bool modifier = ModifierInUse(c);
        const std::int32_t m = warning.TriggerOffset[i];
        std::int32_t a = 0;
        // A first channel without a slot makes the whole warning false, even if an earlier row
        // already held.
        if (!CTelemetryWarning::FindSlotValue(slotIds, store, c.Channel, a))
            return false;
        // The fixed value is the right operand unless a second channel is set, whose slot value
        // then replaces it.
        std::int32_t b = c.Value;
        if (c.Channel2 != 0 && !CTelemetryWarning::FindSlotValue(slotIds, store, c.Channel2, b))
            return false;

        bool hold = false;
        const bool raw = Compare(c, a, b, m, modifier, hold);
        bool result = raw;
        if (raw) {
            if (c.Delay != 0) {
                // The raw result must hold for the whole delay. With a Delay of 50 and 20 per
                // evaluation the timer runs 20, 40, 60, and the third evaluation passes. The timer
                // is then set back to 50, so a condition that stays true for long cannot wrap the
                // 16-bit counter.
                warning.DelayTimer[i] = static_cast<std::uint16_t>(warning.DelayTimer[i] + elapsed);
                if (warning.DelayTimer[i] < c.Delay) {
                    result = false;
                } else {
                    warning.DelayTimer[i] = static_cast<std::uint16_t>(c.Delay);
                }
            }
        } else {
            warning.DelayTimer[i] = 0;
            // The level steps back only after the value has stayed out of the hold range for
            // ResetDelay; a return into that range restarts the wait. With an offset of 20 and a
            // step of 10, one completed wait leaves 10, and the next one needs the full time
            // again.
            if (modifier && c.ResetDelay != 0 && m != 0) {
                if (hold) {
                    warning.ResetTimer[i] = 0;
                } else {
                    warning.ResetTimer[i] = static_cast<std::int16_t>(warning.ResetTimer[i] + elapsed);
                    if (warning.ResetTimer[i] >= c.ResetDelay) {
                        warning.ResetTimer[i] = 0;
                        warning.TriggerOffset[i] = static_cast<std::int16_t>(m - c.ModifyBy);
                    }
                }
            }
        }
        // Inversion follows the delay, so an inverted comparison counts as true while its delay is
        // still running.
        if (c.Invert != 0)
            result = !result;
        results[i] = result;

        if (i == 0) {
            row = result;
        } else if (c.NewRow == 0) {
            row = row && result;
        } else {
            // A new row closes the one before it. Results true, false and then true in a new row
            // give a false first row and a true second one, so the warning fires. The last row has
            // no successor to close it and is added after the loop.
            if (row)
                anyRow = true;
            row = result;
        }
    }
    const bool fired = anyRow || row;
    if (fired) {
        for (int i = 0; i < count; ++i) {
            const COMPARISON& c = warning.Conditions[i];
            if (!ModifierInUse(c) || !results[i])
                continue;
            // Only comparisons that were true in this evaluation move. With a step of 10 and a
            // count of 3 the offset goes 10, 20, 30 and then stays at 30.
            const std::int32_t offset = warning.TriggerOffset[i] + c.ModifyBy;
            const std::int32_t limit = static_cast<std::int32_t>(c.ModifyCount) * c.ModifyBy;
            warning.TriggerOffset[i] = static_cast<std::int16_t>(limit < offset ? limit : offset);
        }
    }
    return fired;
}
