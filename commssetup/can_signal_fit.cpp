/*
 * Finds a channel kind and a scaled entry for each signal of a CAN database, or the text saying
 * why there is none. FitCanSignal lays out the signal's bits, lists the pool's kinds that have a
 * free channel, sorts them by preference and takes the first one that passes both Scale and
 * HoldRange. Those two return a reason, and an empty string means success, so an empty Refusal is
 * what marks a fit. JudgeCanDatabase runs the same fit over a whole database without taking
 * channels from the pool, so several signals may be judged to fit on the strength of the same free
 * channel.
 */
#include "commssetup/can_signal_fit.h"

#include "channels/units/data_types.h"
#include "comms/dbc_reader.h"
#include "commssetup/can_database_import.h"
#include "commssetup/can_database_scaling.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// One kind of channel that may take the signal.
struct Candidate {
    std::size_t Kind = 0;
    // Set only for a kind whose data type knows the signal's unit; an empty one marks a unitless
    // candidate when the notes are written.
    std::optional<UNITS_INFO> Unit;
    // The unit the scaling uses, filled for typed and unitless kinds alike.
    UNITS_INFO Units;
    double Steps = 1; // channel steps per unit of the signal
    int Rank = 0;     // 0 of its unit and fine enough, 1 unitless and fine enough, 2 and 3 the same coarser
};

bool Whole(double value) { return std::fabs(value - std::round(value)) <= 1e-6 * std::max(1.0, std::fabs(value)); }

std::string WithUnit(double value, const std::string& unit)
{
    return DoubleText(value) + (unit.empty() ? std::string() : " " + unit);
}

// Scales the entry into the candidate's channel; the reason when it cannot.
std::string Scale(const DbcSignal& signal, const Candidate& candidate, const CanChannelPool::Kind& kind,
                  DATA_INFO& entry)
{
    // The entry's value keeps the signal's bits where the mask has them.
    const double step = std::ldexp(1.0, -MaskShift(entry.GetMask()));
    std::int16_t multiplier = 1;
    std::int16_t divisor = 1;
    // The masked bits are not shifted down, so the ratio makes up for it. With mask 0x0FF0 the
    // shift is 4 and step 1/16; a factor of 0.5 at 10 steps per unit gives 0.3125, or 5/16. A raw
    // 3 then reads as 48 and becomes 15 steps, which is 1.5 units.
    if (!RatioForScale(signal.Factor * candidate.Steps * step, multiplier, divisor))
        return "its factor " + DoubleText(signal.Factor) + " cannot be held as a multiplier and divisor";
    // An offset of -40 at 10 steps per unit, in a unit without an offset, gives an adder of -400.
    const double adder = (signal.Offset - candidate.Units.Offset) * candidate.Steps;
    if (!Whole(adder) || std::fabs(adder) > 32767) {
        const double own = signal.Offset * candidate.Steps;
        // The unit is blamed only when the signal's offset alone would have fitted. With a unit
        // offset of 32 and 50/9 steps per unit, a signal offset of 0 gives about -177.8, which is
        // not whole, while its own product is 0.
        if (candidate.Units.Offset != 0 && Whole(own) && std::fabs(own) <= 32767) {
            const std::string base = BaseUnitAbbreviation(kind.DataType);
            return "its unit " + candidate.Units.Abbreviation + " has an offset of its own ("
                   + WithUnit(candidate.Units.Offset, candidate.Units.Abbreviation) + " at 0 " + base
                   + ") that no adder in the channel's steps of " + WithUnit(std::pow(10.0, kind.DecimalExponent), base)
                   + " holds";
        }
        return "its offset " + DoubleText(signal.Offset) + " cannot be held as an adder";
    }
    // Written only after every check has passed, so a refused entry keeps its old scaling.
    entry.SetMultiplier(multiplier);
    entry.SetDivisor(divisor);
    entry.SetAdder(static_cast<std::int16_t>(std::lround(adder)));
    return std::string();
}

// The raw values of a channel: a 4-byte field fills a 32-bit channel, a
// shorter one a 16-bit channel.
struct RawValues {
    int Bits = 16;
    double Least = -32768;
    double Most = 32767;
};

RawValues RawValuesOf(const DATA_INFO& entry)
{
    if (entry.GetLength() == 4)
        return {32, -2147483648.0, 2147483647.0};
    return {};
}

// A whole number in full, anything else as the reports write numbers.
std::string NumberText(double value)
{
    // Below 1e15 a double holds whole numbers exactly, and the digits fit the buffer.
    if (std::fabs(value) < 1e15 && value == std::round(value)) {
        char text[32];
        std::snprintf(text, sizeof text, "%.0f", value);
        return text;
    }
    return DoubleText(value);
}

// The signal's raw values as the entry puts them into its channel.
struct Reach {
    double Least = 0;
    double Most = 0;
    double Lowest = 0;
    double Highest = 0;
};

Reach ReachOf(const DbcSignal& signal, const DATA_INFO& entry)
{
    Reach reach;
    reach.Least = signal.Signed ? -std::ldexp(1.0, signal.Length - 1) : 0;
    // Eight bits give -128 to 127 when signed and 0 to 255 when not.
    reach.Most = signal.Signed ? std::ldexp(1.0, signal.Length - 1) - 1 : std::ldexp(1.0, signal.Length) - 1;
    // The entry reads the signal's bits where the mask has them.
    const double ratio = double(entry.GetMultiplier()) / double(entry.GetDivisor())
                         * std::ldexp(1.0, MaskShift(entry.GetMask()));
    // Uses the multiplier, divisor and adder the entry stores, so Scale must have run first. A
    // negative factor swaps the two ends, hence the min and max below.
    const double a = reach.Least * ratio + entry.GetAdder();
    const double b = reach.Most * ratio + entry.GetAdder();
    reach.Lowest = std::min(a, b);
    reach.Highest = std::max(a, b);
    return reach;
}

bool Holds(const RawValues& raw, const Reach& reach) { return reach.Lowest >= raw.Least && reach.Highest <= raw.Most; }

std::string PastText(const DbcSignal& signal, const Candidate& candidate, const Reach& reach, const RawValues& raw)
{
    // Where both ends lie outside, the upper one is named.
    const double past = reach.Highest > raw.Most ? reach.Highest : reach.Lowest;
    return "its raw values " + NumberText(reach.Least) + " to " + NumberText(reach.Most) + " reach "
           + NumberText(past) + " in the channel's steps of " + WithUnit(1 / candidate.Steps, signal.Unit.Str())
           + ", past a " + std::to_string(raw.Bits) + "-bit channel's raw values (" + NumberText(raw.Least) + " to "
           + NumberText(raw.Most) + ")";
}

// Whether the scaled entry's channel holds every raw value of the signal;
// a 16-bit channel's signal is read as 4 bytes, for a 32-bit channel, where
// that holds it. The reason when none does; the note when it was widened.
std::string HoldRange(const DbcMessage& message, const DbcSignal& signal, const Candidate& candidate,
                      const CanChannelPool::Kind& kind, DATA_INFO& entry, std::string& note)
{
    // Expects an entry that Scale has filled. An unsigned 16-bit signal at one step per raw value
    // reaches 65535, past 32767, and so goes on to the 4-byte attempt.
    const RawValues raw = RawValuesOf(entry);
    const Reach reach = ReachOf(signal, entry);
    if (Holds(raw, reach))
        return std::string();
    const std::string past = PastText(signal, candidate, reach, raw);
    // The field already has 4 bytes, so there is nothing wider to try.
    if (raw.Bits == 32)
        return past;
    DATA_INFO wide;
    std::string reason;
    if (!LayoutCanSignal(signal, message.Length, wide, reason, 4))
        return past + ", and the message's " + std::to_string(message.Length)
               + (message.Length == 1 ? " byte hold" : " bytes hold")
               + " no field of 4 bytes, which a 32-bit channel takes";
    // The new layout can move the mask and with it the ratio, so the scaling is worked out again.
    // The adder does not depend on the mask and has already passed, which leaves the ratio as the
    // only thing that can fail here.
    if (!Scale(signal, candidate, kind, wide).empty())
        return past + ", and read as the message's first 4 bytes, for a 32-bit channel, its factor needs a "
                      "multiplier or divisor past 32767";
    const RawValues wideRaw = RawValuesOf(wide);
    const Reach wideReach = ReachOf(signal, wide);
    if (!Holds(wideRaw, wideReach))
        return PastText(signal, candidate, wideReach, wideRaw);
    // The caller's entry is replaced only now, so each refusal above leaves it as it was.
    entry = wide;
    note = "read as a field of 4 bytes, which makes its channel 32-bit: " + past;
    return std::string();
}

std::string NoChannel(const DbcSignal& signal)
{
    if (signal.Unit.empty())
        return "it has no unit, and no free unitless user-defined channel is left in the channel dictionary "
               "(a channel of a unit would give it that unit)";
    return "no free user-defined channel of a data type that knows \"" + signal.Unit.Str()
           + "\", nor a unitless one, is left in the channel dictionary";
}

} // namespace

CanSignalFit FitCanSignal(const DbcMessage& message, const DbcSignal& signal, const CanChannelPool& pool)
{
    CanSignalFit fit;
    if (!LayoutCanSignal(signal, message.Length, fit.Entry, fit.Refusal))
        return fit;
    if (signal.Factor == 0) {
        fit.Refusal = "its factor is 0";
        return fit;
    }
    const std::string unit = signal.Unit.Str();
    std::vector<Candidate> candidates;
    for (std::size_t k = 0; k < pool.Kinds().size(); ++k) {
        if (!pool.HasFree(k))
            continue;
        const CanChannelPool::Kind& kind = pool.Kinds()[k];
        Candidate candidate;
        // An index into pool.Kinds(), handed on as the fit's Kind, so it has meaning only with the
        // same pool.
        candidate.Kind = k;
        const bool unitless = kind.DataType == dtUnitless;
        if (!unitless) {
            candidate.Unit = MatchUnit(kind.DataType, unit);
            if (!candidate.Unit)
                continue;
            candidate.Units = *candidate.Unit;
        } else if (const std::optional<UNITS_INFO> own = UnitsOf(kind.DataType, kind.Units)) {
            candidate.Units = *own;
        } else {
            continue;
        }
        if (candidate.Units.Multiplier == 0)
            continue;
        candidate.Steps = StepsPerUnit(candidate.Units, kind.DecimalExponent);
        // One step of the signal must move the channel by at least one step; the 1e-9 forgives a
        // product that rounds to just under 1. A factor of 0.1 is fine at 10 steps per unit but
        // not at 1.
        const bool fine = std::fabs(signal.Factor) * candidate.Steps >= 1 - 1e-9;
        candidate.Rank = (unitless ? 1 : 0) + (fine ? 0 : 2);
        candidates.push_back(candidate);
    }
    if (candidates.empty()) {
        fit.Refusal = NoChannel(signal);
        return fit;
    }
    // Fine enough: the coarsest, which leaves the most range; coarser: the finest.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        // Rank comes before steps, so a fine unitless channel beats a coarse one of the signal's
        // unit. Equal candidates keep the pool's order because the sort is stable.
        if (a.Rank != b.Rank)
            return a.Rank < b.Rank;
        return a.Rank < 2 ? a.Steps < b.Steps : a.Steps > b.Steps;
    });
    std::string first;
    // Why the signal is not in a channel of its unit, when it is not.
    std::string typedReason;
    // Why it is not in a channel as fine as itself, when no such channel holds its raw values.
    std::string fineReason;
    for (const Candidate& candidate : candidates) {
        // Each try starts from the plain layout, so a failed candidate leaves nothing behind for
        // the next.
        DATA_INFO entry = fit.Entry;
        const CanChannelPool::Kind& kind = pool.Kinds()[candidate.Kind];
        std::string widened;
        std::string reason = Scale(signal, candidate, kind, entry);
        if (reason.empty()) {
            reason = HoldRange(message, signal, candidate, kind, entry, widened);
            // Only a failure of range counts here; one from Scale is not about raw values.
            if (!reason.empty() && candidate.Rank < 2 && fineReason.empty())
                fineReason = reason;
        }
        if (!reason.empty()) {
            // The best-ranked candidate's reason is the one reported if all fail.
            if (first.empty())
                first = reason;
            if (candidate.Unit && typedReason.empty())
                typedReason = reason;
            continue;
        }
        fit.Entry = entry;
        fit.Kind = candidate.Kind;
        fit.Unit = candidate.Unit;
        if (candidate.Rank >= 2) {
            fit.Warning = "its resolution " + WithUnit(std::fabs(signal.Factor), unit)
                          + " is finer than the channel's steps of " + WithUnit(1 / candidate.Steps, unit);
            if (!fineReason.empty())
                fit.Warning += "; no channel as fine holds it (" + fineReason + ")";
        }
        if (!candidate.Unit) {
            const auto coarse = std::find_if(candidates.begin(), candidates.end(),
                                             [](const Candidate& other) { return other.Unit && other.Rank >= 2; });
            // A coarse channel of the unit sorts after a fine unitless one and so was never tried,
            // leaving no reason from the loop. A factor of 0.01 with 10 steps per unit typed and
            // 100 unitless ends here.
            if (typedReason.empty() && coarse != candidates.end())
                typedReason = "its steps of " + WithUnit(1 / coarse->Steps, unit) + " are coarser than the signal";
            if (!typedReason.empty())
                fit.Note = "a channel of its unit is not taken (" + typedReason
                           + "); a unitless channel keeps the unit as text";
        }
        if (!widened.empty())
            fit.Note += (fit.Note.empty() ? "" : "; ") + widened;
        return fit;
    }
    // Reached only when every candidate failed, and each failure has a reason, so this is not
    // empty.
    fit.Refusal = first;
    return fit;
}

std::string CanIdKindRefusal(bool templateExtended)
{
    return std::string("a template holds either standard or extended identifiers; this one holds ")
           + (templateExtended ? "extended" : "standard") + " ones";
}

// On a cancel the tables already have their full size, but messages not yet reached still show 0
// as if nothing were wrong, so a false answer must not be used as a result.
bool JudgeCanDatabase(const DbcDatabase& database, const CanChannelPool& pool, bool templateExtended,
                      CanDatabaseJudgement& judgement, std::atomic<std::size_t>* done,
                      const std::atomic<bool>* cancel)
{
    judgement = CanDatabaseJudgement();
    judgement.TemplateExtended = templateExtended;
    const std::size_t messages = database.Messages.size();
    judgement.First.reserve(messages + 1);
    judgement.Refused.assign(messages, 0);
    judgement.Coarser.assign(messages, 0);
    judgement.OtherIdKind.assign(messages, false);
    std::size_t total = 0;
    for (const DbcMessage& message : database.Messages) {
        // Running start positions: messages of 3, 0 and 2 signals give 0, 3, 3 and, with the
        // closing total, 5.
        judgement.First.push_back(total);
        total += message.Signals.size();
    }
    judgement.First.push_back(total);
    // A state left at 0 means the signal fits without a warning.
    judgement.States.assign(total, 0);
    for (std::size_t m = 0; m < messages; ++m) {
        if (cancel != nullptr && *cancel)
            return false;
        const DbcMessage& message = database.Messages[m];
        if (IsDbcExtended(message) != templateExtended) {
            judgement.OtherIdKind[m] = true;
            // Counted as if each signal had been refused singly, so the count agrees with the
            // states.
            judgement.Refused[m] = static_cast<std::uint32_t>(message.Signals.size());
            std::fill_n(judgement.States.begin() + static_cast<std::ptrdiff_t>(judgement.First[m]),
                        message.Signals.size(), CanDatabaseJudgement::kRefused);
            // Skipped messages count too, so done ends at the number of messages.
            if (done != nullptr)
                *done = m + 1;
            continue;
        }
        for (std::size_t s = 0; s < message.Signals.size(); ++s) {
            const CanSignalFit fit = FitCanSignal(message, message.Signals[s], pool);
            std::uint8_t& state = judgement.States[judgement.First[m] + s];
            if (!fit.Fits()) {
                state = CanDatabaseJudgement::kRefused;
                ++judgement.Refused[m];
            } else if (!fit.Warning.empty()) {
                state = CanDatabaseJudgement::kCoarser;
                ++judgement.Coarser[m];
            }
        }
        if (done != nullptr)
            *done = m + 1;
    }
    return true;
}
