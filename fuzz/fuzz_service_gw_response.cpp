// Answer bytes from a gateway as the discovery service's gateway client
// reads them: byte 0 picks the command waiting for them (kinds below), the
// rest arrive as one read. The reader never looks outside the bytes, and
// consumes a frame only when it is taken; transfers never write past their
// buffers or count past their totals. The same bytes, 17 at a time, as wire
// CAN records survive the trip to CAN records and back.
#include "fuzz/fuzz_require.h"
#include "service/common/waitable_event.h"
#include "service/gw/async_command.h"
#include "service/gw/can_record.h"
#include "service/gw/sync_command.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace qrn::gw;

using fuzzing::Require;

// Gives the input once; takes whatever is written.
class OneReadTransport : public ITransport {
public:
    // The event is set from the start, so a wait on it returns at once. ReadFrom clears it when it
    // hands the bytes over.
    OneReadTransport(const std::uint8_t* data, std::size_t size) : m_bytes(data, data + size) { m_event.Set(); }

    bool Release() override { return true; }
    bool Open() override { return true; }
    bool Close() override { return true; }
    bool Read(std::uint8_t*, std::uint32_t, std::uint32_t& count) override
    {
        count = 0;
        return false;
    }
    bool Write(const std::uint8_t*, std::uint32_t) override { return true; }
    // The first call succeeds even for an empty input, with a count of 0; every later call fails
    // with a count of 0. Since m_given is set on that first call, bytes beyond the caller's
    // capacity are never delivered.
    bool ReadFrom(std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t& count,
                  qrn::CQrnDiscoveryDeviceAddress&) override
    {
        count = 0;
        if (m_given)
            return false;
        m_given = true;
        m_event.Reset();
        count = static_cast<std::uint32_t>(std::min<std::size_t>(capacity, m_bytes.size()));
        // An empty vector may hold a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (count)
            std::memcpy(buffer, m_bytes.data(), count);
        return true;
    }
    bool WriteTo(const std::uint8_t*, std::uint32_t, const qrn::CQrnDiscoveryDeviceAddress&) override { return true; }
    int GetReadEvent() override { return m_event.Handle(); }

private:
    std::vector<std::uint8_t> m_bytes;
    bool m_given = false;
    qrn::CWaitableEvent m_event;
};

// A command with its request built (sequence numbers from 0) and its reader
// reachable.
template <typename Base>
class Probe : public Base {
public:
    using Base::Base;
    // The base class depends on the template parameter, so its members are found only through
    // this->. The inherited constructors let each case below pass the command's own arguments.
    void Prepare() { this->BuildRequest(); }
    Result Next() { return this->ReceiveResponse(0); }
    std::uint32_t Position() const { return this->m_receivePosition; }
    std::uint32_t Count() const { return this->m_receiveCount; }
};

// Apart from 0 and the named results, only status results up to the one for 0xFF are accepted. The
// lower bound is exclusive, so kResultStatusBase itself is not a known result.
bool Known(Result result)
{
    return result == 0 || result == kResultNotThisCommand || result == kResultMalformed
           || result == kResultHeaderCrc || result == kResultShortRead || result == kResultNoAnswer
           || (result > kResultStatusBase && result <= StatusResult(0xFF));
}

// Calls the reader until it refuses a frame or has used up the read. The loop ends because each
// successful round must move the position forward and the position may not pass the count. For
// example, if a 25-byte read starts with a 10-byte frame that is taken, before becomes 10, and a
// refusal in the next round must leave the position at 10. An empty read has no room to advance,
// so its first result must be a failure.
template <typename Command>
void Drive(Command& command)
{
    command.Prepare();
    std::uint32_t before = 0;
    for (;;) {
        const Result result = command.Next();
        Require(Known(result), "a known result");
        Require(command.Position() <= command.Count(), "the position stays within the read");
        if (Failed(result)) {
            Require(command.Position() == before, "a refused frame is not consumed");
            return;
        }
        Require(command.Position() > before, "a frame taken or passed over is consumed");
        // Stops once the bytes are used up, since another call would need a second read and the
        // transport gives only one.
        if (command.Position() == command.Count())
            return;
        before = command.Position();
    }
}

// These totals size the buffers in the entry point and are also passed to the commands, so the two
// must stay equal for the checks on counts to mean anything.
constexpr std::uint32_t kTotal = 2048;
constexpr std::uint32_t kRecords = 60;

} // namespace

// Kinds: 0 open, 1 five-byte open, 2 close, 3 version, 4 memory mode,
// 5 message mode, 6 erase, 7 rebase, 8 set response, 9 examine, 10 set,
// 11 receive, 12 receive without option, 13 transmit.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The remainder maps every byte value to a kind, so 31 gives 31 % 14 = 3, the version request.
    const unsigned kind = data[0] % 14;
    OneReadTransport transport(data + 1, size - 1);
    std::uint8_t sequence = 0;
    const std::uint8_t handle = 1;
    // Both buffers live on the heap at exactly the size the commands are told, so a memory checker
    // can notice a write past the end.
    std::vector<std::uint8_t> memory(kTotal, 0);
    std::vector<CCanRecord> records(kRecords);
    // Starting at 0 keeps the later checks valid when the input is refused before any record is
    // counted.
    std::uint32_t count = 0;
    switch (kind) {
    case 0: {
        Probe<COpenCmd> command(&transport, &sequence, 1, 5, true);
        Drive(command);
        break;
    }
    case 1: {
        Probe<COpenCmdV3> command(&transport, &sequence, 1, false);
        Drive(command);
        break;
    }
    case 2: {
        Probe<CMinReqCmd> command(&transport, &sequence, command::kClose, kClientBus, handle, 100, 1);
        Drive(command);
        break;
    }
    case 3: {
        Probe<CVersionCmd> command(&transport, &sequence, handle);
        Drive(command);
        break;
    }
    case 4: {
        Probe<CRQVModeCmd> command(&transport, &sequence, handle, 0x280, 0x200, 0);
        Drive(command);
        break;
    }
    case 5: {
        Probe<CMsgModeCmd> command(&transport, &sequence, handle, 0x9CF80000u, 0xFFFF, 0);
        Drive(command);
        break;
    }
    case 6: {
        Probe<CEraseCmd> command(&transport, &sequence, handle, 0, 100, 8, 1000);
        Drive(command);
        break;
    }
    case 7: {
        Probe<CRebaseCmd> command(&transport, &sequence, handle, 3, 12, 0x0A0B, 0x30, 0x31);
        Drive(command);
        break;
    }
    case 8: {
        const std::uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        Probe<CSetRespCmd> command(&transport, &sequence, handle, bytes, 8);
        Drive(command);
        break;
    }
    case 9: {
        Probe<CExamineCmd> command(&transport, &sequence, handle, 1024, 2, kTotal, nullptr, 8, 0, memory.data());
        Drive(command);
        // This holds after a refusal too: Drive returns normally on a failed result, so the total
        // is checked however far the transfer got.
        Require(command.Acknowledged() <= kTotal, "no more read than asked for");
        break;
    }
    case 10: {
        Probe<CSetCmd> command(&transport, &sequence, handle, 1024, 2, kTotal, nullptr, 8, 0, memory.data());
        Drive(command);
        Require(command.Acknowledged() <= kTotal, "no more written than sent");
        break;
    }
    case 11: {
        Probe<CRxCmd> command(&transport, &sequence, handle, 340, 3, kRecords, records.data(), &count, 0);
        Drive(command);
        Require(count <= kRecords, "no more records than room");
        break;
    }
    case 12: {
        Probe<CRxCmdV3> command(&transport, &sequence, handle, 340, 3, kRecords, records.data(), &count);
        Drive(command);
        Require(count <= kRecords, "no more records than room");
        break;
    }
    default: {
        // Here the records are the source and count is the output, the reverse of the receive
        // cases, where both are filled by the command.
        Probe<CTxCmd> command(&transport, &sequence, handle, 340, 3, records.data(), kRecords, &count);
        Drive(command);
        Require(count <= kRecords, "no more records accepted than sent");
        break;
    }
    }

    // Runs for every kind, over the same bytes the command has just read. It starts at 1 to skip
    // the kind byte and ignores an incomplete last record: with 17-byte records and a size of 40,
    // records start at 1 and 18, and the last 5 bytes are left.
    for (std::size_t at = 1; at + kWireCanRecordSize <= size; at += kWireCanRecordSize) {
        CCanRecord record;
        ConvertWireToCanRecord(data + at, record);
        std::uint8_t back[kWireCanRecordSize];
        ConvertCanToWireRecord(record, back);
        // All bytes are compared, so the conversion must carry through even values that no real
        // frame would have, because the input is arbitrary.
        Require(std::memcmp(back, data + at, kWireCanRecordSize) == 0, "a wire record survives the round trip");
    }
    return 0;
}
