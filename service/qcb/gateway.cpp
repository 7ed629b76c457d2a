#include "service/qcb/gateway.h"

#include "service/gw/crc.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace QCB::GW {

namespace {

using Clock = std::chrono::steady_clock;
using Connection = std::shared_ptr<IConnection>;
// Owners dropped only once the lock is released: a party's last reference
// may end what it belongs to, which may wait for a thread that waits for
// this lock.
using Graveyard = std::vector<Connection>;

constexpr std::uint8_t kSync[3] = {0x80, 0x81, 0x86};
constexpr std::uint8_t kResponseFlag = 0x10;
constexpr std::uint8_t kMaxRequestHeader = 17;
constexpr std::uint8_t kMaxResponseHeader = 32;
constexpr std::size_t kSlots = 16;
constexpr std::uint8_t kTakeOver = 0xFF;
// Requests given up (flushed or timed out) whose late answers are still
// recognised, so that they are dropped at their true length.
constexpr std::size_t kMaxRetired = 256;
// An interface whose answers come within a USB microframe of their request
// is answered on the sender's thread, which waits for them at most the
// library's shortest bulk time-out: the reader's wake-up would cost more
// than the wait. Slower ones are left to the reader, so that the sender's
// socket is not held up.
constexpr auto kQuickAnswer = std::chrono::microseconds(125);
constexpr auto kSenderWait = std::chrono::milliseconds(1);
// The reader's bulk time-out, so that a closed handle is seen soon.
constexpr auto kReaderWait = std::chrono::milliseconds(40);
constexpr std::uint32_t kFrameStart = 8;

namespace status {
constexpr std::uint8_t kBadHeaderLength = 2;
constexpr std::uint8_t kBadCrc = 3;
constexpr std::uint8_t kBadHandle = 4;
constexpr std::uint8_t kWrongLength = 35;
constexpr std::uint8_t kNotARequest = 38;
} // namespace status

namespace command {
constexpr std::uint8_t kOpen = 0;
constexpr std::uint8_t kClose = 1;
constexpr std::uint8_t kFlush = 2;
constexpr std::uint8_t kSet = 3;
constexpr std::uint8_t kExamine = 4;
constexpr std::uint8_t kTransmit = 8;
constexpr std::uint8_t kReceive = 9;
} // namespace command

std::uint16_t Word(const std::uint8_t* at)
{
    return std::uint16_t((at[0] << 8) | at[1]);
}

bool CrcMatches(const std::uint8_t* data, std::size_t length)
{
    return qrn::gw::Crc16(data, length) == Word(data + length);
}

struct Slot {
    std::uint8_t bus = 0;
    Connection owner;
};

// A request as far as its answer needs it: the header, cut to its own
// length.
struct RequestCopy {
    std::array<std::uint8_t, kMaxRequestHeader> header{};
    std::uint8_t length = 0;

    std::uint8_t At(std::size_t index) const { return index < length ? header[index] : 0; }
};

struct Pending {
    RequestCopy request;
    Connection requester;
    Clock::time_point since;
};

// Who reads the interface's answers: nobody while none is awaited, the
// reader thread, or a sender on its own thread; only the one that holds
// the turn touches the answer being read.
enum class Turn { kNobody, kReader, kSender };

// The answer being read, kept across reads and turns.
struct Answer {
    std::uint32_t have = 0;
    std::uint32_t need = kFrameStart;
    bool headerChecked = false;
    bool matched = false;
    std::uint32_t payload = 0;
    bool payloadCrc = false;
    RequestCopy request;
    Connection requester;
};

struct Retired {
    RequestCopy request;
    Clock::time_point since;
};

class CGateway final : public IGateway {
public:
    CGateway(USB::FTDI::IHandle* handle, GatewaySettings settings)
        : m_handle(handle), m_settings(std::move(settings))
    {
    }

    void Start()
    {
        m_reader = std::thread([this] { ReaderLoop(); });
    }

    void Release() override
    {
        m_services.clear();
        m_handle->Close();
        {
            // Reads now fail at once: a sender that holds the turn gives it
            // back within its short wait.
            std::unique_lock hold(m_lock);
            m_ending = true;
            m_readerWake.notify_all();
            m_senderDone.wait(hold, [this] { return m_turn != Turn::kSender; });
        }
        if (m_reader.joinable())
            m_reader.join();
        m_failed = true;
        Graveyard dropped;
        {
            // A peer's frames may still come in until its side has ended.
            std::lock_guard writing(m_writeLock);
            std::lock_guard hold(m_lock);
            m_handle->Release();
            m_handle = nullptr;
            for (Slot& slot : m_slots)
                if (slot.owner)
                    dropped.push_back(std::move(slot.owner));
            for (Pending& pending : m_pending)
                dropped.push_back(std::move(pending.requester));
            m_pending.clear();
            dropped.push_back(std::move(m_answer.requester));
        }
        dropped.clear();
        delete this;
    }

    void Send(const Connection& from, const std::uint8_t* data, std::uint32_t length) override
    {
        if (SendFrames(from, data, length))
            AnswerHere(from);
    }

    bool IsFailed() override { return m_failed.load(); }

    void AddService(std::shared_ptr<IService> service) override { m_services.push_back(std::move(service)); }

    GatewayCounters Counters() override
    {
        std::lock_guard hold(m_lock);
        GatewayCounters now = m_counters;
        now.awaitedAnswers = m_pending.size();
        now.linkRead = m_turn != Turn::kNobody;
        return now;
    }

private:
    ~CGateway() override = default;

    Clock::time_point Now() const { return m_settings.now ? m_settings.now() : Clock::now(); }

    static void ErrorReply(const Connection& to, const std::uint8_t* header, std::uint8_t code)
    {
        std::uint8_t reply[10] = {kSync[0], kSync[1], kSync[2], 5, std::uint8_t(header[1] | kResponseFlag),
                                  header[2], header[3], code};
        const std::uint16_t crc = qrn::gw::Crc16(reply + 3, 5);
        reply[8] = std::uint8_t(crc >> 8);
        reply[9] = std::uint8_t(crc);
        to->Send(reply, sizeof reply);
    }

    void Retire(const RequestCopy& request, Clock::time_point now)
    {
        m_retired.push_back({request, now});
        if (m_retired.size() > kMaxRetired)
            m_retired.pop_front();
    }

    // Under the lock.
    void Expire(Clock::time_point now, Graveyard& dropped)
    {
        while (!m_pending.empty() && now - m_pending.front().since >= kPendingLifetime) {
            Retire(m_pending.front().request, now);
            dropped.push_back(std::move(m_pending.front().requester));
            m_pending.pop_front();
            ++m_counters.expiredRequests;
        }
        while (!m_retired.empty() && now - m_retired.front().since >= kPendingLifetime)
            m_retired.pop_front();
    }

    // True when a request went out.
    bool SendFrames(const Connection& from, const std::uint8_t* data, std::uint32_t length);
    // The whole length of the request frame there, `left` bytes from its
    // sync; 0 when it is incomplete, or refused and answered so.
    std::size_t CheckedFrameLength(const Connection& from, const std::uint8_t* frame, std::size_t left);
    static std::size_t Refuse(const Connection& to, const std::uint8_t* header, std::uint8_t code)
    {
        ErrorReply(to, header, code);
        return 0;
    }

    enum class Step { kFailed, kAnswered, kWrite };
    // Under the lock: the checks, and the request remembered before it goes
    // out (kWrite), so that its answer is matched as soon as it comes.
    Step Forward(const Connection& from, const std::uint8_t* frame, Graveyard& dropped);
    // Outside the lock, so that the reader matches answers while a slow
    // interface takes the write. False when the gateway failed.
    bool WriteFrame(const Connection& from, const std::uint8_t* frame, std::size_t total);

    void ReaderLoop();
    // On the sender's thread, once its requests are out: their answers, if
    // the interface gives them at once.
    void AnswerHere(const Connection& from);
    // Under the lock.
    bool Awaits(const Connection& from) const
    {
        return std::any_of(m_pending.begin(), m_pending.end(),
                           [&](const Pending& pending) { return pending.requester == from; });
    }
    // Under the lock: the turn passed on; to nobody once the gateway ends.
    void GiveTurn(Turn to);
    // Under the lock: the link failed, so nobody reads any more.
    void Fail()
    {
        MarkFailed();
        GiveTurn(Turn::kNobody);
    }
    void MarkFailed()
    {
        if (!m_failed.exchange(true) && m_settings.failed)
            m_settings.failed();
    }
    enum class Got { kNothing, kSome, kFailed };
    // By the turn's holder: one read towards the answer, which is handled
    // once whole.
    Got ReadStep(std::chrono::milliseconds wait, Turn holder);
    // The answer's header is in: its request found and its length known.
    // False when the link is out of step.
    bool HeaderIn();
    // The whole answer handed out and the next one begun; the reader gives
    // the turn up with it once senders can take the answers.
    bool AnswerIn(Turn holder);
    // Under the lock; false for a response without an owner.
    bool Deliver(const RequestCopy& request, const Connection& requester, std::uint32_t total, Graveyard& dropped);

    USB::FTDI::IHandle* m_handle;
    const GatewaySettings m_settings;
    std::thread m_reader;
    std::mutex m_lock;
    // Held across each write to the device; Release takes it before the
    // handle goes. Never taken under m_lock.
    std::mutex m_writeLock;
    std::atomic<bool> m_failed{false};
    std::condition_variable m_readerWake;
    std::condition_variable m_senderDone;
    // Guarded by m_lock. The reader reads until it sees answers come at
    // once, and only while an answer is awaited.
    Turn m_turn = Turn::kNobody;
    bool m_quickAnswers = false;
    bool m_ending = false;
    std::deque<std::shared_ptr<IService>> m_services;
    // Guarded by m_lock.
    std::array<Slot, kSlots> m_slots;
    std::deque<Pending> m_pending;
    std::deque<Retired> m_retired;
    GatewayCounters m_counters;
    // The turn holder's.
    Answer m_answer;
    std::uint8_t m_receive[kMaxResponseFrame] = {};
};

std::size_t CGateway::CheckedFrameLength(const Connection& from, const std::uint8_t* frame, std::size_t left)
{
    const std::uint8_t* h = frame + 3;
    if (left < 3 + 4)
        return 0;
    const std::uint8_t headerLength = h[0];
    if (headerLength < 4 || headerLength > kMaxRequestHeader)
        return Refuse(from, h, status::kBadHeaderLength);
    if (left < 3 + std::size_t(headerLength) + 2)
        return 0;
    if (!CrcMatches(h, headerLength))
        return Refuse(from, h, status::kBadCrc);
    if (h[1] & kResponseFlag)
        return Refuse(from, h, status::kNotARequest);
    const std::uint8_t code = h[1] & 0x0F;
    if ((code == command::kSet && headerLength != 12) || (code == command::kTransmit && headerLength != 7))
        return Refuse(from, h, status::kWrongLength);
    std::size_t payload = 0;
    bool payloadCrc = false;
    if (code == command::kSet) {
        payload = Word(h + 8);
        payloadCrc = !(h[11] & 1);
    } else if (code == command::kTransmit) {
        payload = Word(h + 4);
        payloadCrc = true;
    }
    if (payload == 0)
        payloadCrc = false;
    const std::size_t total = 3 + headerLength + 2 + payload + (payloadCrc ? 2 : 0);
    if (left < total)
        return 0;
    if (payloadCrc && !CrcMatches(h + headerLength + 2, payload))
        return Refuse(from, h, status::kBadCrc);
    return total;
}

bool CGateway::SendFrames(const Connection& from, const std::uint8_t* data, std::uint32_t length)
{
    bool wrote = false;
    if (m_failed.load() || !from)
        return wrote;
    std::size_t at = 0;
    while (length - at >= 3 && std::memcmp(data + at, kSync, 3) == 0) {
        const std::uint8_t* frame = data + at;
        const std::size_t total = CheckedFrameLength(from, frame, length - at);
        if (total == 0)
            return wrote;
        Graveyard dropped;
        Step step;
        {
            std::lock_guard hold(m_lock);
            step = Forward(from, frame, dropped);
        }
        if (step == Step::kFailed || (step == Step::kWrite && !WriteFrame(from, frame, total)))
            return false;
        wrote = wrote || step == Step::kWrite;
        at += total;
    }
    return wrote;
}

CGateway::Step CGateway::Forward(const Connection& from, const std::uint8_t* frame, Graveyard& dropped)
{
    const std::uint8_t* h = frame + 3;
    const std::uint8_t code = h[1] & 0x0F;
    if (!m_handle || m_failed.load())
        return Step::kFailed;
    const Clock::time_point now = Now();
    Expire(now, dropped);
    if (code != command::kOpen) {
        const std::uint8_t handle = h[2];
        if (handle >= kSlots || !m_slots[handle].owner || !from->IsSameConnection(m_slots[handle].owner)) {
            ErrorReply(from, h, status::kBadHandle);
            return Step::kAnswered;
        }
    }
    if (code == command::kFlush) {
        for (auto it = m_pending.begin(); it != m_pending.end();) {
            if (it->request.At(2) == h[2]) {
                Retire(it->request, now);
                dropped.push_back(std::move(it->requester));
                it = m_pending.erase(it);
            } else {
                ++it;
            }
        }
    } else {
        // A party past its limit hears nothing; its own time-out and flush
        // follow.
        std::size_t mine = 0;
        for (const Pending& pending : m_pending)
            if (pending.requester == from || from->IsSameConnection(pending.requester))
                ++mine;
        if (mine >= kMaxPendingPerConnection) {
            ++m_counters.refusedRequests;
            return Step::kAnswered;
        }
    }
    Pending pending;
    pending.request.length = std::min(h[0], kMaxRequestHeader);
    std::memcpy(pending.request.header.data(), h, pending.request.length);
    pending.requester = from;
    pending.since = now;
    m_pending.push_back(std::move(pending));
    return Step::kWrite;
}

bool CGateway::WriteFrame(const Connection& from, const std::uint8_t* frame, std::size_t total)
{
    {
        std::lock_guard writing(m_writeLock);
        if (m_handle && !m_failed.load() && m_handle->Write(frame, std::int32_t(total)) == std::int32_t(total))
            return true;
    }
    MarkFailed();
    // The request never went out: nobody waits for its answer.
    Graveyard dropped;
    std::lock_guard hold(m_lock);
    const std::uint8_t* h = frame + 3;
    const auto sent = std::find_if(m_pending.rbegin(), m_pending.rend(), [&](const Pending& pending) {
        return pending.requester == from && pending.request.length == std::min(h[0], kMaxRequestHeader)
               && std::memcmp(pending.request.header.data(), h, pending.request.length) == 0;
    });
    if (sent != m_pending.rend()) {
        dropped.push_back(std::move(sent->requester));
        m_pending.erase(std::next(sent).base());
    }
    return false;
}

void CGateway::GiveTurn(Turn to)
{
    m_turn = m_ending || m_failed.load() ? Turn::kNobody : to;
    if (m_turn == Turn::kReader || m_ending || m_failed.load())
        m_readerWake.notify_one();
    if (m_ending)
        m_senderDone.notify_all();
}

void CGateway::ReaderLoop()
{
    for (;;) {
        {
            // With no answer awaited the link is left unread, so that an
            // idle interface wakes nobody: an unplugged one is udev's word
            // to the manager, which lets its gateway go.
            std::unique_lock hold(m_lock);
            m_readerWake.wait(hold, [this] { return m_turn == Turn::kReader || m_ending || m_failed.load(); });
            if (m_turn != Turn::kReader)
                return;
        }
        for (;;) {
            const Got got = ReadStep(kReaderWait, Turn::kReader);
            Graveyard dropped;
            std::lock_guard hold(m_lock);
            if (got == Got::kFailed)
                return Fail();
            // Answers that come at once are left to their senders from now.
            if (m_turn != Turn::kReader)
                break;
            // A request nobody answers is given up in time, even with no
            // request after it.
            if (got == Got::kNothing)
                Expire(Now(), dropped);
            if (m_answer.have == 0 && m_pending.empty()) {
                m_turn = Turn::kNobody;
                break;
            }
        }
    }
}

void CGateway::AnswerHere(const Connection& from)
{
    {
        std::lock_guard hold(m_lock);
        if (m_turn != Turn::kNobody || m_ending || m_pending.empty())
            return;
        if (!m_quickAnswers)
            return GiveTurn(Turn::kReader);
        m_turn = Turn::kSender;
    }
    for (;;) {
        const Got got = ReadStep(kSenderWait, Turn::kSender);
        std::lock_guard hold(m_lock);
        if (got == Got::kFailed)
            return Fail();
        if (got == Got::kNothing) {
            // Not there within the wait: the reader waits for it instead.
            m_quickAnswers = false;
            return GiveTurn(Turn::kReader);
        }
        // Done with its own answers, so that a busy interface does not keep
        // the sender from its socket; answers to others go to the reader.
        if (m_answer.have == 0 && !Awaits(from))
            return GiveTurn(m_pending.empty() ? Turn::kNobody : Turn::kReader);
        if (m_ending)
            return GiveTurn(Turn::kNobody);
    }
}

CGateway::Got CGateway::ReadStep(std::chrono::milliseconds wait, Turn holder)
{
    Answer& answer = m_answer;
    const std::int32_t n = m_handle->ReadWithin(m_receive + answer.have, std::int32_t(answer.need - answer.have), wait);
    if (n < 0)
        return Got::kFailed;
    if (n == 0)
        return Got::kNothing;
    answer.have += std::uint32_t(n);
    if (answer.have < answer.need)
        return Got::kSome;
    if (answer.need == kFrameStart) {
        const std::uint8_t headerLength = m_receive[3];
        if (std::memcmp(m_receive, kSync, 3) != 0 || headerLength < 4 || headerLength > kMaxResponseHeader)
            return Got::kFailed;
        // The rest of the header and its CRC.
        answer.need = 3 + headerLength + 2;
        return Got::kSome;
    }
    if (!answer.headerChecked) {
        if (!HeaderIn())
            return Got::kFailed;
        answer.headerChecked = true;
        if (answer.have < answer.need)
            return Got::kSome;
    }
    return AnswerIn(holder) ? Got::kSome : Got::kFailed;
}

bool CGateway::HeaderIn()
{
    const std::uint8_t* h = m_receive + 3;
    const std::uint8_t headerLength = h[0];
    if (!CrcMatches(h, headerLength) || !(h[1] & kResponseFlag))
        return false;
    const std::uint8_t code = h[1] & 0x0F;
    const std::uint8_t statusCode = headerLength >= 5 ? h[4] : 0;
    const auto matches = [&](const RequestCopy& request) {
        const std::uint8_t handle = request.At(2);
        return request.At(3) == h[3] && (handle == 0 || handle == kTakeOver || handle == h[2]);
    };

    Answer& answer = m_answer;
    bool retired = false;
    Graveyard dropped;
    {
        std::lock_guard hold(m_lock);
        Expire(Now(), dropped);
        const auto found = std::find_if(m_pending.begin(), m_pending.end(),
                                        [&](const Pending& pending) { return matches(pending.request); });
        if (found != m_pending.end()) {
            answer.request = found->request;
            answer.requester = std::move(found->requester);
            answer.matched = true;
            m_quickAnswers = Now() - found->since <= kQuickAnswer;
            m_pending.erase(found);
        } else {
            const auto late = std::find_if(m_retired.begin(), m_retired.end(),
                                           [&](const Retired& entry) { return matches(entry.request); });
            if (late != m_retired.end()) {
                answer.request = late->request;
                m_retired.erase(late);
                retired = true;
            }
        }
    }
    dropped.clear();
    if ((answer.matched || retired) && answer.request.At(1) != (h[1] & ~kResponseFlag))
        return false;

    if (statusCode == 0 && (code == command::kExamine || code == command::kReceive)) {
        if (headerLength != 7)
            return false;
        const std::uint32_t payload = Word(h + 5);
        // An answer to nothing known is taken to carry its CRC.
        const bool payloadCrc = payload != 0 && (code == command::kReceive || !(answer.request.At(11) & 1));
        if (payload != 0) {
            const std::uint32_t whole = answer.need + payload + (payloadCrc ? 2 : 0);
            if (whole > kMaxResponseFrame)
                return false;
            answer.need = whole;
            answer.payload = payload;
            answer.payloadCrc = payloadCrc;
        }
    }
    return true;
}

bool CGateway::AnswerIn(Turn holder)
{
    Answer& answer = m_answer;
    if (answer.payloadCrc && !CrcMatches(m_receive + answer.need - answer.payload - 2, answer.payload))
        return false;
    // Gone once the lock is released, as every dropped party.
    Connection requester = std::move(answer.requester);
    Graveyard dropped;
    std::lock_guard hold(m_lock);
    bool kept = true;
    if (answer.matched) {
        kept = Deliver(answer.request, requester, answer.need, dropped);
    } else {
        // The late answer to a flushed or expired request, or a stray one.
        ++m_counters.unmatchedResponses;
    }
    answer = Answer{};
    if (holder == Turn::kReader && m_turn == Turn::kReader && m_quickAnswers && m_pending.empty())
        GiveTurn(Turn::kNobody);
    return kept;
}

bool CGateway::Deliver(const RequestCopy& request, const Connection& requester, std::uint32_t total,
                       Graveyard& dropped)
{
    const std::uint8_t* h = m_receive + 3;
    const std::uint8_t code = h[1] & 0x0F;
    const std::uint8_t statusCode = h[0] >= 5 ? h[4] : 0;
    const std::uint8_t handle = h[2];
    const std::uint8_t bus = h[1] >> 5;
    const auto free = [&](Slot& slot) {
        if (slot.owner)
            dropped.push_back(std::move(slot.owner));
        slot.owner.reset();
    };
    if (statusCode == status::kBadHandle && handle < kSlots)
        free(m_slots[handle]);
    if (code == command::kOpen) {
        if (statusCode != 0) {
            requester->Send(m_receive, std::int32_t(total));
            return true;
        }
        if (request.At(2) == kTakeOver)
            for (Slot& slot : m_slots)
                if (slot.bus == bus)
                    free(slot);
        if (handle >= kSlots)
            return false;
        free(m_slots[handle]);
        m_slots[handle] = {bus, requester};
    }
    if (handle >= kSlots || !m_slots[handle].owner) {
        // A refusal of a request whose handle a take-over freed meanwhile
        // goes back to the requester; it is no fault of the link.
        if (statusCode != 0) {
            requester->Send(m_receive, std::int32_t(total));
            return true;
        }
        return false;
    }
    m_slots[handle].owner->Send(m_receive, std::int32_t(total));
    if (code == command::kClose && statusCode == 0)
        free(m_slots[handle]);
    return true;
}

} // namespace

std::shared_ptr<IGateway> CreateGateway(USB::FTDI::IHandle* handle, GatewaySettings settings)
{
    auto* gateway = new CGateway(handle, std::move(settings));
    std::shared_ptr<IGateway> shared(gateway, [](IGateway* object) { object->Release(); });
    gateway->Start();
    return shared;
}

} // namespace QCB::GW
