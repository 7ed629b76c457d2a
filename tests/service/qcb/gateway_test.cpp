// The gateway between its connections and one interface: the checks of the
// request path, the handle slots, and the reader's matching and delivery,
// against the simulated device behind the fake USB library.
#include "tests/service/qcb/gateway_fixture.h"
#include "tests/service/support/wait.h"

#include "service/gw/crc.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

namespace {

using namespace qrntest::qcb;
using namespace std::chrono_literals;
using qrntest::WaitUntil;

// Command codes fill the low four bits of the second header byte, with the bus in the top three.
// Version on bus 1 is therefore 0x2F. Elsewhere the tests write open as 0, set as 3 and examine as
// 4.
constexpr std::uint8_t kVersion = 15;
constexpr std::uint8_t kClose = 1;
constexpr std::uint8_t kFlush = 2;

bool IsCode(const Bytes& frame, std::uint8_t code)
{
    // The mask removes the bus and the answer bit 0x10, so a request 0x2F and its answer 0x3F both
    // match code 15.
    return frame.size() > 4 && (frame[4] & 0x0F) == code;
}

// Checks an answer the gateway made itself: three start bytes, a five-byte header and two CRC
// bytes. It repeats the request's command, handle and sequence so the sender can tell which frame
// was refused. The size is asserted first because the lines after it index up to byte 9.
void ExpectErrorReply(const Bytes& reply, const Bytes& request, std::uint8_t status)
{
    ASSERT_EQ(reply.size(), 10u);
    EXPECT_EQ(Bytes(reply.begin(), reply.begin() + 3), (Bytes{0x80, 0x81, 0x86}));
    EXPECT_EQ(reply[3], 5);
    EXPECT_EQ(reply[4], request[4] | 0x10);
    EXPECT_EQ(reply[5], request[5]);
    EXPECT_EQ(reply[6], request[6]);
    EXPECT_EQ(reply[7], status);
    // The CRC covers the five header bytes without the start bytes, and goes out high byte first.
    const std::uint16_t crc = qrn::gw::Crc16(reply.data() + 3, 5);
    EXPECT_EQ(reply[8], crc >> 8);
    EXPECT_EQ(reply[9], crc & 0xFF);
}

TEST_F(GatewayTest, TwoFramesInOneSendAreBothForwardedAndAnIncompleteSecondIsDropped)
{
    const auto a = Party(1);
    const int handle = OpenFor(a, 1);
    ASSERT_GE(handle, 0);
    const std::size_t atDevice = FramesAtDevice();
    Send(a, Join({ShortRequest(kVersion, 1, std::uint8_t(handle), 10),
                  ShortRequest(kVersion, 1, std::uint8_t(handle), 11)}));
    // Three frames are the answer to the open and the two to these requests, so the answers of
    // interest start at index 1.
    ASSERT_TRUE(a->WaitFrames(3));
    EXPECT_EQ(FramesAtDevice(), atDevice + 2);
    EXPECT_EQ(a->Frames()[1][6], 10);
    EXPECT_EQ(a->Frames()[2][6], 11);

    Bytes cut = ShortRequest(kVersion, 1, std::uint8_t(handle), 13);
    // Only the last CRC byte is missing, the smallest cut that makes a frame incomplete. The whole
    // frame before it must still go through.
    cut.pop_back();
    Send(a, Join({ShortRequest(kVersion, 1, std::uint8_t(handle), 12), cut}));
    ASSERT_TRUE(a->WaitFrames(4));
    EXPECT_EQ(FramesAtDevice(), atDevice + 3) << "the incomplete frame never reaches the device";
    // The next exchange shows nothing else came back.
    Send(a, ShortRequest(kVersion, 1, std::uint8_t(handle), 14));
    ASSERT_TRUE(a->WaitFrames(5));
    EXPECT_EQ(a->Frames()[4][6], 14);
    EXPECT_FALSE(gateway->IsFailed());
}

TEST_F(GatewayTest, AHandleTheSenderDoesNotOwnGetsStatusFourAndTheNextFramesStillGo)
{
    const auto a = Party(1);
    const auto b = Party(2);
    const int mine = OpenFor(a, 1);
    const int theirs = OpenFor(b, 1);
    ASSERT_GE(mine, 0);
    ASSERT_GE(theirs, 0);
    int free = 0;
    // Two handles are taken, so the search ends at 2 at the latest.
    while (free == mine || free == theirs)
        ++free;
    // Besides the number 16, this tries a handle nobody opened and one that another party holds.
    // The sender gets the same status for each, so it cannot tell which was the case.
    for (const int handle : {16, free, theirs}) {
        SCOPED_TRACE(handle);
        const std::size_t before = a->Frames().size();
        const std::size_t atDevice = FramesAtDevice();
        const Bytes refused = ShortRequest(kVersion, 1, std::uint8_t(handle), 40);
        // A refused handle costs only its own frame: request 41 in the same Send is still
        // forwarded. A malformed frame, in contrast, takes the rest of its Send with it.
        Send(a, Join({refused, ShortRequest(kVersion, 1, std::uint8_t(mine), 41)}));
        ASSERT_TRUE(a->WaitFrames(before + 2));
        // The refusal comes first, since the gateway makes it itself while the valid request still
        // has to go to the device and back.
        ExpectErrorReply(a->Frames()[before], refused, 4);
        EXPECT_EQ(a->Frames()[before + 1][6], 41);
        EXPECT_EQ(FramesAtDevice(), atDevice + 1);
    }
}

TEST_F(GatewayTest, ANewObjectOfTheSamePartyIsTheOwner)
{
    const auto first = Party(1);
    const int handle = OpenFor(first, 1);
    ASSERT_GE(handle, 0);
    // Ownership is decided by IsSameConnection, which compares party numbers here, and not by the
    // object's address.
    const auto again = Party(1);
    Send(again, ShortRequest(kVersion, 1, std::uint8_t(handle), 50));
    ASSERT_TRUE(first->WaitFrames(2)) << "the answer goes to the slot's owner";
    EXPECT_EQ(first->Frames()[1][7], 0);
    // The slot keeps the object that opened it, so the newer object may use the handle but gets
    // none of the answers.
    EXPECT_TRUE(again->Frames().empty());
}

TEST_F(GatewayTest, MalformedRequestsGetTheTenByteReplyAndNeverReachTheDevice)
{
    const auto a = Party(1);
    const int handle = OpenFor(a, 1);
    ASSERT_GE(handle, 0);
    const std::uint8_t h = std::uint8_t(handle);

    Bytes badHeaderCrc = ShortRequest(kVersion, 1, h, 60);
    // A four-byte header ends at index 6, so index 7 is the first byte of its CRC.
    badHeaderCrc[7] ^= 1;
    // The header announces two payload bytes and asks for their CRC. Only the last byte of the
    // frame is then changed, so the header still passes its own check and the fault is found in
    // the payload.
    Bytes badPayloadCrc = simlogger::EncodeFrame({12, 0x23, h, 61, 0, 0, 0, 0, 0, 2, 8, 0}, {1, 2});
    badPayloadCrc.back() ^= 1;
    const Bytes tooLong = simlogger::EncodeFrame({18, 0x2F, h, 62, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // The header claims three bytes, yet the reply must still carry 63 from index 6 as its
    // sequence.
    const Bytes tooShort{0x80, 0x81, 0x86, 3, 0x2F, h, 63, 0};
    // The answer bit 0x10 is set, which a request must not have.
    const Bytes answer = Response(kVersion, 1, h, 64, 0);
    // This frame and the next have a sound CRC and a length that is allowed in general, but not
    // for their command.
    const Bytes shortSet = simlogger::EncodeFrame({7, 0x23, h, 65, 0, 0, 0});
    const Bytes longTransmit = simlogger::EncodeFrame({12, 0x28, h, 66, 0, 0, 0, 0, 0, 0, 0, 0});
    struct Case {
        const char* what;
        Bytes frame;
        std::uint8_t status;
    };
    for (const Case& c : {Case{"header length 3", tooShort, 2}, Case{"header length 18", tooLong, 2},
                          Case{"header CRC", badHeaderCrc, 3}, Case{"payload CRC", badPayloadCrc, 3},
                          Case{"a response", answer, 38}, Case{"set of 7 bytes", shortSet, 35},
                          Case{"transmit of 12 bytes", longTransmit, 35}}) {
        SCOPED_TRACE(c.what);
        // The rounds share one gateway and one party, so each measures from where the previous one
        // ended.
        const std::size_t before = a->Frames().size();
        const std::size_t atDevice = FramesAtDevice();
        // What follows a malformed frame is dropped with it.
        Send(a, Join({c.frame, ShortRequest(kVersion, 1, h, 67)}));
        ASSERT_TRUE(a->WaitFrames(before + 1));
        ExpectErrorReply(a->Frames()[before], c.frame, c.status);
        // The count stays the same although a valid request followed in the same Send, which shows
        // that both were kept from the device.
        EXPECT_EQ(FramesAtDevice(), atDevice);
    }
    // Seven malformed requests later the gateway still works: a sender's mistake must not end the
    // link for the other parties.
    EXPECT_FALSE(gateway->IsFailed());
}

TEST_F(GatewayTest, ATakeOverFreesEveryHandleOfItsBusAndNoneOfTheOther)
{
    const auto a = Party(1);
    const auto b = Party(2);
    const auto c = Party(3);
    const int onOne = OpenFor(a, 1);
    const int onTwo = OpenFor(b, 2);
    ASSERT_GE(onOne, 0);
    ASSERT_GE(onTwo, 0);
    // The handle byte 0xFF turns an open into a take-over of its bus.
    const int taken = OpenFor(c, 1, 0xFF);
    ASSERT_GE(taken, 0);

    const Bytes refused = ShortRequest(kVersion, 1, std::uint8_t(onOne), 70);
    Send(a, refused);
    ASSERT_TRUE(a->WaitFrames(2));
    // Nobody told the first party that its handle is gone. It learns so from status 4 on its next
    // request.
    ExpectErrorReply(a->Frames()[1], refused, 4);
    Send(b, ShortRequest(kVersion, 2, std::uint8_t(onTwo), 71));
    ASSERT_TRUE(b->WaitFrames(2));
    EXPECT_EQ(b->LastStatus(), 0) << "the other bus keeps its handles";
    Send(c, ShortRequest(kVersion, 1, std::uint8_t(taken), 72));
    ASSERT_TRUE(c->WaitFrames(2));
    EXPECT_EQ(c->LastStatus(), 0);
}

TEST_F(GatewayTest, AFailedOpenReachesTheRequesterAndAClosedHandleIsFree)
{
    const auto a = Party(1);
    // The last argument is the CAN bus, and the device's own refusal has to pass through the
    // gateway to the party.
    Send(a, OpenRequest(1, 80, 0, 5));
    ASSERT_TRUE(a->WaitFrames(1));
    EXPECT_NE(a->LastStatus(), 0) << "the device has no CAN bus 5";

    const int handle = OpenFor(a, 1);
    ASSERT_GE(handle, 0);
    Send(a, ShortRequest(kClose, 1, std::uint8_t(handle), 81));
    // The three frames are the failed open, the good open and the close.
    ASSERT_TRUE(a->WaitFrames(3));
    EXPECT_EQ(a->LastStatus(), 0);
    const std::size_t atDevice = FramesAtDevice();
    const Bytes after = ShortRequest(kVersion, 1, std::uint8_t(handle), 82);
    Send(a, after);
    ASSERT_TRUE(a->WaitFrames(4));
    // The gateway frees its slot on the answer to the close, so it refuses the handle itself and
    // the device sees nothing more.
    ExpectErrorReply(a->Frames()[3], after, 4);
    EXPECT_EQ(FramesAtDevice(), atDevice);
}

TEST_F(GatewayTest, StatusFourReachesTheRequesterAndFreesTheSlotOfAnyOtherCommand)
{
    const auto a = Party(1);
    // The device stays silent on opens and version requests, so the test can choose the handle, 3,
    // and the status of each answer.
    Hold([](const Bytes& frame) { return IsCode(frame, 0) || IsCode(frame, kVersion); });
    Send(a, OpenRequest(1, 90));
    // For an open, status 4 is simply a failed open. It is passed on, and the gateway can serve
    // the next open.
    Inject(Response(0, 1, 3, 90, 4));
    ASSERT_TRUE(a->WaitFrames(1));
    EXPECT_EQ(a->LastStatus(), 4);
    EXPECT_FALSE(gateway->IsFailed());

    Send(a, OpenRequest(1, 91));
    // This success gives slot 3 to the party, which the next request needs to get past the
    // ownership check.
    Inject(Response(0, 1, 3, 91, 0));
    ASSERT_TRUE(a->WaitFrames(2));
    Send(a, ShortRequest(kVersion, 1, 3, 92));
    // A take-over elsewhere freed the handle while the request was on its
    // way: the refusal goes back, and the link is sound.
    Inject(Response(kVersion, 1, 3, 92, 4));
    ASSERT_TRUE(a->WaitFrames(3));
    EXPECT_EQ(a->LastStatus(), 4);
    EXPECT_FALSE(gateway->IsFailed());
    // The slot is free: the gateway itself refuses the next request on it.
    const std::size_t atDevice = FramesAtDevice();
    Send(a, ShortRequest(kVersion, 1, 3, 93));
    ASSERT_TRUE(a->WaitFrames(4));
    EXPECT_EQ(a->LastStatus(), 4);
    // An unchanged count tells the gateway's own refusal from another status 4 sent by the device.
    EXPECT_EQ(FramesAtDevice(), atDevice);
}

TEST_F(GatewayTest, AResponseOfExactlyTheLargestFramePassesAndOneByteMoreFails)
{
    for (const std::size_t whole : {std::size_t(4096), std::size_t(4097)}) {
        SCOPED_TRACE(whole);
        // The second size ends its gateway for good, so each size gets a fresh one.
        Restart();
        const auto a = Party(1);
        const int handle = OpenFor(a, 1);
        ASSERT_GE(handle, 0);
        Hold([](const Bytes& frame) { return IsCode(frame, 4); });
        // Taken off are the start bytes (3), the header (7), the header CRC (2) and the payload
        // CRC (2). A whole of 4096 leaves 4082 payload bytes, and 4097 leaves 4083.
        const std::size_t payload = whole - 3 - 7 - 2 - 2;
        Send(a, ExamineRequest(1, std::uint8_t(handle), 100, std::uint16_t(payload)));
        Inject(Response(4, 1, std::uint8_t(handle), 100, 0, Bytes(payload, 0x5A)));
        if (whole == 4096) {
            ASSERT_TRUE(a->WaitFrames(2));
            EXPECT_EQ(a->Frames()[1].size(), 4096u);
            EXPECT_FALSE(gateway->IsFailed());
        } else {
            EXPECT_TRUE(WaitFailed());
            // The one frame is the answer to the open: nothing of the oversized answer is handed
            // on.
            EXPECT_EQ(a->Frames().size(), 1u);
        }
    }
}

TEST_F(GatewayTest, AnEmptySetIsWrittenAsHeaderAndFiveBytesWhateverItsFlag)
{
    const auto a = Party(1);
    const int handle = OpenFor(a, 1);
    ASSERT_GE(handle, 0);
    // A held set gets no answer, so the test watches the frames arriving at the device instead of
    // the party's.
    Hold([](const Bytes& frame) { return IsCode(frame, 3); });
    for (const std::uint8_t flags : {0, 1}) {
        SCOPED_TRACE(int(flags));
        const Bytes set = simlogger::EncodeFrame({12, 0x23, std::uint8_t(handle), 110, 0, 0, 0, 0, 0, 0, 8, flags});
        const std::size_t atDevice = FramesAtDevice();
        // The request behind the set shows where the gateway thinks the set ends. If it expected a
        // CRC for the empty payload, it would take two bytes of the next frame, and that one would
        // not arrive whole.
        Send(a, Join({set, ShortRequest(kVersion, 1, std::uint8_t(handle), 111)}));
        ASSERT_TRUE(WaitUntil([&] { return FramesAtDevice() == atDevice + 2; }));
        const auto frames = usb.With(device, [](CQcbDevice& side) { return side.frames; });
        EXPECT_EQ(frames[atDevice], set);
        // Twelve header bytes, three start bytes and two bytes of header CRC make 17. An empty
        // payload adds no CRC, even with the flag at 0.
        EXPECT_EQ(frames[atDevice].size(), 12u + 5u);
    }
}

TEST_F(GatewayTest, TwoOpensUnderOneSequenceNumberAreAnsweredOldestFirst)
{
    const auto a = Party(1);
    const auto b = Party(2);
    Hold([](const Bytes& frame) { return IsCode(frame, 0); });
    Send(a, OpenRequest(1, 120));
    Send(b, OpenRequest(1, 120));
    // Both opens must be at the device before any answer goes out, or the first answer would have
    // just one candidate.
    ASSERT_TRUE(WaitUntil([&] { return FramesAtDevice() == 2; }));
    // An open has no handle yet, so the two requests look alike to an answer with sequence 120.
    // The older one must win: handle 3 goes to the first party and 4 to the second.
    Inject(Join({Response(0, 1, 3, 120, 0), Response(0, 1, 4, 120, 0)}));
    ASSERT_TRUE(a->WaitFrames(1));
    ASSERT_TRUE(b->WaitFrames(1));
    EXPECT_EQ(a->Frames()[0][5], 3);
    EXPECT_EQ(b->Frames()[0][5], 4);
}

TEST_F(GatewayTest, AResponseWhoseCommandOrBusDiffersFromItsRequestFailsTheGateway)
{
    // The request is a version on bus 1. The first pair changes only the command, the second only
    // the bus.
    for (const auto& [code, bus] : {std::pair<std::uint8_t, std::uint8_t>{kClose, 1}, {kVersion, 2}}) {
        SCOPED_TRACE(int(code) * 10 + bus);
        Restart();
        const auto a = Party(1);
        const int handle = OpenFor(a, 1);
        ASSERT_GE(handle, 0);
        Hold([](const Bytes& frame) { return IsCode(frame, kVersion); });
        Send(a, ShortRequest(kVersion, 1, std::uint8_t(handle), 130));
        // Handle and sequence fit a waiting request, so this is no late or stray answer: the two
        // ends disagree about what was asked, and the gateway gives up the link. An answer that
        // fits no request is merely counted and dropped.
        Inject(Response(code, bus, std::uint8_t(handle), 130, 0));
        EXPECT_TRUE(WaitFailed());
    }
}

TEST_F(GatewayTest, ALateAnswerAfterAFlushIsDroppedAndTheOtherPartiesGoOn)
{
    const auto a = Party(1);
    const auto b = Party(2);
    const int mine = OpenFor(a, 1);
    const int theirs = OpenFor(b, 1);
    ASSERT_GE(mine, 0);
    ASSERT_GE(theirs, 0);
    Hold([](const Bytes& frame) { return IsCode(frame, 4); });
    const std::uint8_t h = std::uint8_t(mine);
    // Without its payload CRC: the late answer is still read at its length.
    Send(a, ExamineRequest(1, h, 140, 4, true));
    // The flush ends the wait for examine 140, whose answer is still to come. The gateway must
    // keep enough about 140 to read that answer correctly.
    Send(a, ShortRequest(kFlush, 1, h, 141));
    ASSERT_TRUE(a->WaitFrames(2));
    EXPECT_EQ(a->LastStatus(), 0);
    // The late answer has no payload CRC. If the gateway expected one, it would take the first two
    // bytes of the stray answer behind it and lose its place in the stream.
    Inject(Join({Response(4, 1, h, 140, 0, {1, 2, 3, 4}, false), Response(kVersion, 1, 9, 200, 0)}));
    // With no answer awaited nobody reads the link: they are read before
    // the next answer.
    Send(b, ShortRequest(kVersion, 1, std::uint8_t(theirs), 142));
    ASSERT_TRUE(b->WaitFrames(2));
    EXPECT_EQ(b->LastStatus(), 0);
    // One is the late answer to 140, the other the answer for handle 9, which no one asked for.
    EXPECT_EQ(gateway->Counters().unmatchedResponses, 2u);
    EXPECT_FALSE(gateway->IsFailed()) << "a late and a stray answer do not fail the gateway";
    // The two frames are the answers to the open and to the flush, so the late payload never
    // reached the party.
    EXPECT_EQ(a->Frames().size(), 2u);
}

TEST_F(GatewayTest, ThePartyPastItsPendingLimitIsDroppedWithoutAReply)
{
    const auto a = Party(1);
    const auto b = Party(2);
    const int mine = OpenFor(a, 1);
    const int theirs = OpenFor(b, 1);
    ASSERT_GE(mine, 0);
    ASSERT_GE(theirs, 0);
    Hold([](const Bytes& frame) { return IsCode(frame, 4); });
    const std::size_t atDevice = FramesAtDevice();
    for (int i = 0; i < 65; ++i)
        Send(Party(1), ExamineRequest(1, std::uint8_t(mine), std::uint8_t(i), 2));
    // Sequences 0 to 63 are forwarded and the 65th request stops at the gateway. Every request
    // came from a new object of party 1, so the limit must go by party and not by object.
    EXPECT_EQ(FramesAtDevice(), atDevice + 64);
    EXPECT_EQ(gateway->Counters().refusedRequests, 1u);
    EXPECT_EQ(a->Frames().size(), 1u);
    Send(b, ExamineRequest(1, std::uint8_t(theirs), 7, 2));
    // The second party's request is the 65th frame to get through, although the first party is
    // still at its limit.
    EXPECT_EQ(FramesAtDevice(), atDevice + 65) << "the limit is each party's own";
}

TEST_F(GatewayTest, AFourByteHeaderIsCopiedAsFourBytes)
{
    const auto a = Party(1);
    const int handle = OpenFor(a, 1);
    ASSERT_GE(handle, 0);
    const std::uint8_t h = std::uint8_t(handle);
    Hold([](const Bytes& frame) { return IsCode(frame, 4); });
    // An examine in the 4-byte form, followed by a frame whose byte falls
    // where a 17-byte copy would find the no-CRC flag.
    const Bytes shortExamine = ShortRequest(4, 1, h, 150);
    Bytes next = ShortRequest(kVersion, 1, h, 151);
    ASSERT_EQ(next.size(), 9u);
    const Bytes both = Join({shortExamine, next});
    // The no-CRC flag is header byte 11, at index 14 of the joined bytes. The short examine is 9
    // bytes long, so index 14 is byte 5 of the next frame, its handle. The test proves something
    // only if that byte is odd, and so it is asserted.
    ASSERT_EQ(both[3 + 11] & 1, 1) << "the next frame's byte 5 is odd";
    Send(a, both);
    // The answer does carry a payload CRC. A gateway that had read the flag from the next frame
    // would leave those two bytes in the stream.
    Inject(Response(4, 1, h, 150, 0, {9, 8, 7}));
    ASSERT_TRUE(a->WaitFrames(3));
    const auto frames = a->Frames();
    // The version answer and the injected examine may come in either order, so the examine is
    // looked up by its code.
    const auto examine = std::find_if(frames.begin(), frames.end(), [](const Bytes& f) { return IsCode(f, 4); });
    ASSERT_NE(examine, frames.end());
    EXPECT_EQ(examine->size(), 3u + 7 + 2 + 3 + 2) << "the answer carries its payload CRC";
    EXPECT_FALSE(gateway->IsFailed());
}

// Unplugged while idle, an interface fails its gateway at the next request
// (udev tells the manager sooner, which then lets the gateway go).
TEST_F(GatewayTest, AnUnpluggedInterfaceFailsTheGatewayAndLaterSendsAreIgnored)
{
    const auto a = Party(1);
    const int handle = OpenFor(a, 1);
    ASSERT_GE(handle, 0);
    usb.Unplug(device);
    const std::size_t atDevice = FramesAtDevice();
    Send(a, ShortRequest(kVersion, 1, std::uint8_t(handle), 159));
    ASSERT_TRUE(WaitFailed());
    // One request is valid and the other uses handle 16, which a working gateway answers with
    // status 4. After the failure neither may have any effect.
    Send(a, Join({ShortRequest(kVersion, 1, std::uint8_t(handle), 160), ShortRequest(kVersion, 1, 16, 161)}));
    EXPECT_EQ(FramesAtDevice(), atDevice);
    EXPECT_EQ(a->Frames().size(), 1u) << "not even an error reply";
}

// Nothing awaited, nothing read: an idle interface wakes no thread.
TEST_F(GatewayTest, WithNoAnswerAwaitedTheLinkIsLeftUnread)
{
    const auto a = Party(1);
    ASSERT_GE(OpenFor(a, 1), 0);
    // The open has been answered, so nothing is awaited, and a single further read within the wait
    // would show a reader polling an idle link.
    const int reads = usb.Reads();
    EXPECT_FALSE(usb.WaitReads(reads + 1, 300ms));
    EXPECT_FALSE(gateway->IsFailed());
}

TEST_F(GatewayTest, AnInterfaceRepluggedAtItsLocationOpensAgainUnderANewGateway)
{
    const auto first = Party(1);
    const int opened = OpenFor(first, 1);
    ASSERT_GE(opened, 0);
    usb.Unplug(device);
    Send(first, ShortRequest(kVersion, 1, std::uint8_t(opened), 160));
    ASSERT_TRUE(WaitFailed());
    // The old gateway still holds its claim on the interface, and it must go before the location
    // can be opened again.
    gateway.reset();
    EXPECT_EQ(USB::FTDI::Open(0x01010000), nullptr) << "nothing is there while it is out";
    // The fixture's pointer has to follow the replugged device, because its helpers look at
    // whatever it points to.
    device = usb.Replug(device);
    ASSERT_EQ(USB::FTDI::RefreshDeviceList(), 0);
    ASSERT_EQ(USB::FTDI::GetDeviceCount(), 1);
    USB::FTDI::DeviceListEntry entry;
    ASSERT_EQ(USB::FTDI::GetDeviceInfo(0, entry), 0);
    EXPECT_EQ(entry.locationId, 0x01010000u);
    EXPECT_FALSE(entry.opened);
    USB::FTDI::IHandle* handle = USB::FTDI::Open(entry.locationId);
    ASSERT_NE(handle, nullptr);
    gateway = QCB::GW::CreateGateway(handle);
    const auto a = Party(1);
    EXPECT_GE(OpenFor(a, 1), 0);
}

TEST_F(GatewayTest, ReleaseDropsTheOwnersAndThePendingRequesters)
{
    auto a = Party(1);
    auto b = Party(2);
    const int handle = OpenFor(a, 1);
    ASSERT_GE(OpenFor(b, 1), 0);
    Hold([](const Bytes& frame) { return IsCode(frame, 4); });
    Send(b, ExamineRequest(1, std::uint8_t(handle), 170, 2));
    // Once the test drops its own pointers, these show whether the gateway still keeps the parties
    // alive.
    std::weak_ptr<CTestConnection> owner = a;
    std::weak_ptr<CTestConnection> requester = b;
    a.reset();
    b.reset();
    // The handle's slot holds its owner, so a party lives on in the gateway after its creator let
    // go.
    EXPECT_FALSE(owner.expired());
    gateway.reset();
    EXPECT_TRUE(owner.expired());
    EXPECT_TRUE(requester.expired());
    // The gateway closes the interface handle when it ends, exactly once.
    EXPECT_EQ(usb.closes, 1);
}

// Pending requests age on a clock of the test's own.
class GatewayClockTest : public GatewayTest {
protected:
    // SetUp calls this on the finished object, so the override is in force when the gateway is
    // made.
    QCB::GW::GatewaySettings Settings() override
    {
        QCB::GW::GatewaySettings settings;
        settings.now = [this] { return std::chrono::steady_clock::time_point(std::chrono::seconds(seconds.load())); };
        return settings;
    }
    // Atomic because the test moves the clock while the gateway's threads may be reading it.
    std::atomic<int> seconds{1000};
};

TEST_F(GatewayClockTest, APendingRequestExpiresAfterThirtySeconds)
{
    const auto a = Party(1);
    const int handle = OpenFor(a, 1);
    ASSERT_GE(handle, 0);
    const std::uint8_t h = std::uint8_t(handle);
    Hold([](const Bytes& frame) { return IsCode(frame, 4); });
    Send(a, ExamineRequest(1, h, 180, 2));
    seconds += 29;
    Send(a, ExamineRequest(1, h, 181, 2));
    // At 1029 the first request is 29 seconds old and still waits.
    EXPECT_EQ(gateway->Counters().expiredRequests, 0u);
    seconds += 1;
    // At 1030 it is exactly 30 seconds old, which is enough to expire. The count is looked at
    // after a further request, so the gateway has had an occasion to check ages.
    Send(a, ExamineRequest(1, h, 182, 2));
    EXPECT_EQ(gateway->Counters().expiredRequests, 1u);
    Inject(Join({Response(4, 1, h, 180, 0, {1, 2}), Response(4, 1, h, 181, 0, {3, 4})}));
    ASSERT_TRUE(a->WaitFrames(2));
    // The answer to 180 finds its request gone and counts as unmatched, while 181, one second old,
    // still gets its own.
    ASSERT_TRUE(WaitUntil([&] { return gateway->Counters().unmatchedResponses == 1; }));
    EXPECT_EQ(a->Frames()[1][6], 181) << "only the live request is answered";
    EXPECT_FALSE(gateway->IsFailed());
}

} // namespace

// A party that also notes the thread each frame came on.
class CThreadNotingConnection : public CTestConnection {
public:
    using CTestConnection::CTestConnection;
    std::int32_t Send(const std::uint8_t* data, std::int32_t length) override
    {
        {
            // The thread is noted before the frame is stored. Storing wakes the waiters, so after
            // WaitFrames returns, LastThread already belongs to that frame.
            std::lock_guard hold(m_threadLock);
            m_lastThread = std::this_thread::get_id();
        }
        return CTestConnection::Send(data, length);
    }
    std::thread::id LastThread()
    {
        std::lock_guard hold(m_threadLock);
        return m_lastThread;
    }

private:
    std::mutex m_threadLock;
    std::thread::id m_lastThread;
};

// The clock stands still, so every answer counts as coming at once: a Send
// hands its answers out before it returns, on the sender's own thread; one
// the interface keeps does not keep the sender, and comes on the reader's
// thread once there; answers come within Send again after it.
TEST_F(GatewayClockTest, AnswersThatComeAtOnceComeWithinSendAndAKeptOneIsLeftToTheReader)
{
    const auto a = std::make_shared<CThreadNotingConnection>(1);
    const int handle = OpenFor(a, 1);
    ASSERT_GE(handle, 0);
    const std::uint8_t h = std::uint8_t(handle);
    // Now and then the reader reads again to watch the link, and takes an
    // answer itself.
    const auto answeredWithinSend = [&] {
        int within = 0;
        for (int i = 0; i < 20; ++i) {
            const std::size_t before = a->Frames().size();
            Send(a, ShortRequest(kVersion, 1, h, sequence++));
            // Looked at right after Send, without waiting. The count alone is not enough, because
            // the reader may have delivered the answer in the meantime; the thread must be the
            // test's own as well.
            within += a->Frames().size() == before + 1 && a->LastThread() == std::this_thread::get_id();
            // A late answer is waited for here, so it cannot be counted in the next round.
            EXPECT_TRUE(a->WaitFrames(before + 1));
        }
        return within;
    };
    // The reader may take some of the twenty answers, so only one within Send is required.
    EXPECT_GT(answeredWithinSend(), 0);

    Hold([](const Bytes& frame) { return IsCode(frame, 4); });
    const std::size_t before = a->Frames().size();
    Send(a, ExamineRequest(1, h, sequence, 2));
    EXPECT_EQ(a->Frames().size(), before) << "the sender is back before its answer";
    // The examine was sent without advancing the sequence, so this answer carries the same number,
    // and only then does it move on.
    Inject(Response(4, 1, h, sequence++, 0, {1, 2}));
    ASSERT_TRUE(a->WaitFrames(before + 1));
    EXPECT_NE(a->LastThread(), std::this_thread::get_id());

    // This predicate picks no frame, so the device answers everything itself again.
    Hold([](const Bytes&) { return false; });
    EXPECT_GT(answeredWithinSend(), 0);
    EXPECT_FALSE(gateway->IsFailed());
}
