#pragma once

#include "channels/units/units_info.h"
#include "comms/dbc_database.h"
#include "commssetup/can_channel_pool.h"
#include "commssetup/comms_setup_record.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Where a signal of a CAN database goes: the kind of channel of the pool
// and the entry scaled into it, or why no kind with a free channel holds
// it. A signal takes a channel whose data type knows its unit, else a
// unitless one that keeps the unit as text; never a channel of another
// unit. Of those it takes one at least as fine as the signal where one
// holds it, else the finest, with a warning. A channel holds a signal when
// every raw value of the signal, in the channel's steps, is one of the
// channel's raw values: 16 bits for a field of 1 or 2 bytes, 32 for one of
// 4, which a signal is read as where 16 bits do not hold it.
struct CanSignalFit {
    // Empty when the signal fits.
    std::string Refusal;
    // The channel is coarser than the signal: both resolutions, and why no
    // finer channel holds it where that is its raw values.
    std::string Warning;
    // The signal takes a unitless channel although a channel of its unit is
    // free: why that one does not hold it; and that it is read as 4 bytes.
    std::string Note;
    std::size_t Kind = 0;
    // The unit of the kind's data type that the signal's unit is; none: the
    // unit stays text.
    std::optional<UNITS_INFO> Unit;
    // Laid out and scaled; the channel is left for the import.
    DATA_INFO Entry;

    bool Fits() const { return Refusal.empty(); }
};

CanSignalFit FitCanSignal(const DbcMessage& message, const DbcSignal& signal, const CanChannelPool& pool);

// Why a template of the identifier kind (extended or standard) takes no
// message of the other kind.
std::string CanIdKindRefusal(bool templateExtended);

// What the chooser shows of every signal before the import: whether it
// can be taken, and whether only a coarser channel holds it, judged as the
// import judges it against the channels free now and the identifier kind
// the template holds (every signal of a message of the other kind is
// refused, for its message's reason).
struct CanDatabaseJudgement {
    static constexpr std::uint8_t kRefused = 1;
    static constexpr std::uint8_t kCoarser = 2;

    // Message m's signals are States[First[m]] onwards, up to First[m + 1].
    std::vector<std::size_t> First;
    std::vector<std::uint8_t> States;
    // Per message.
    std::vector<std::uint32_t> Refused;
    std::vector<std::uint32_t> Coarser;
    // Per message: of the identifier kind the template does not hold.
    std::vector<bool> OtherIdKind;
    bool TemplateExtended = false;

    std::uint8_t State(std::size_t message, std::size_t signal) const { return States[First[message] + signal]; }
};

// Judged for a template of extended identifiers, or of standard ones. May
// run on any thread. done counts the messages judged; a cancel set stops
// the judging, and the answer is then false.
bool JudgeCanDatabase(const DbcDatabase& database, const CanChannelPool& pool, bool templateExtended,
                      CanDatabaseJudgement& judgement,
                      std::atomic<std::size_t>* done = nullptr, const std::atomic<bool>* cancel = nullptr);
