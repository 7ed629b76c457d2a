#include "comms/can_comms.h"

#include "comms/commsexception.h"
#include "foundation/registry_keys.h"
#include "platform/registry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct CanSlot {
    int request;
    int response;
    const char* name;
};

constexpr CanSlot kSlots[16] = {
    {0x280, 0x200, "DASH1"}, {0x2C0, 0x220, "ECU1"}, {0x300, 0x230, "ECU2"}, {0x000, 0x000, "AUX1"},
    {0x380, 0x240, "DASH2"}, {0x3B0, 0x270, "J4XX"}, {0x3F0, 0x3E0, "GEX"},  {0x340, 0x210, "KVR1"},
    {0x340, 0x210, "KVR2"},  {0x3D0, 0x3C0, "VHA"},  {0x3D0, 0x3C0, "VHB"},  {0x3F0, 0x3E0, "YRK"},
    {0x3F0, 0x3E0, "GTU"},   {0x3F0, 0x3E0, "BXU"},  {0x3B0, 0x270, "EFN4"}, {0xDCD8, 0x000, ""},
};

// A block that keeps coming back empty is asked again this often before
// the read gives up.
constexpr int kEmptyReplyLimit = 3;

const CanSlot& Slot(int index)
{
    if (index < 0 || index > 15)
        throw Exception("Invalid CAN device.");
    return kSlots[index];
}

} // namespace

int GetCanSlotRequestId(int index)
{
    return Slot(index).request;
}

int GetCanSlotResponseId(int index)
{
    return Slot(index).response;
}

int FindCanSlot(int requestId, int responseId)
{
    for (int i = 0; i < 15; ++i) {
        if (kSlots[i].request == requestId && kSlots[i].response == responseId)
            return i;
    }
    return -1;
}

std::string GetCanSlotName(int index)
{
    return index >= 0 && index < 15 ? kSlots[index].name : "";
}

std::string GetCanInterfaceName()
{
    try {
        TRegistry registry;
        if (registry.OpenKeyReadOnly(QString::fromStdString(GetAppKeyPath()))) {
            const QString name = registry.ReadString("CAN Interface");
            if (!name.isEmpty())
                return name.toStdString();
        }
    } catch (const Exception&) {
    }
    return "can0";
}

// ---------------------------------------------------------------------------
// Driver

CANVxd::CANVxd()
{
    const std::string name = GetCanInterfaceName();
    std::uint32_t error = 0;
    m_handle = OpenCanInterface(name, error);
    if (!m_handle)
        throw CANException(error ? error : kCanErrorNoInterface, name);
}

int CANVxd::Control(std::uint32_t code, const std::uint8_t* in, int inSize, std::uint8_t* out, int outSize)
{
    int count = 0;
    const std::uint32_t error = m_handle->Control(code, in, inSize, out, outSize, count);
    if (error != 0)
        throw CANException(error, "");
    return count;
}

int CANVxd::ControlShort(std::uint32_t code, const std::uint8_t* in, int inSize, std::uint8_t* out)
{
    try {
        return Control(code, in, inSize, out, kCanControlReplySize);
    } catch (CANException& e) {
        if (static_cast<std::uint32_t>(e.Code()) == kCanErrorNotOwner)
            e.SetValues(GetCanLong(out + 4), GetCanLong(out));
        throw;
    }
}

int CANVxd::ControlMemory(std::uint32_t code, const std::uint8_t* request, std::uint8_t* reply)
{
    try {
        return Control(code, request, kCanMemoryRequestSize, reply, kCanMemoryReplySize);
    } catch (CANException& e) {
        if (static_cast<std::uint32_t>(e.Code()) == kCanErrorNotOwner)
            e.SetValues(GetCanLong(reply + kCanRepWord2), GetCanLong(reply + kCanRepWord1));
        throw;
    }
}

int CANVxd::Configure(const std::uint8_t* record, std::uint8_t* out)
{
    return ControlShort(kCanConfigure, record, kCanConfigRecordSize, out);
}

int CANVxd::SetRemoteRequest(const std::uint8_t* record, std::uint8_t* out)
{
    return ControlShort(kCanSetRemoteRequest, record, kCanRemoteRecordSize, out);
}

int CANVxd::Write(const std::uint8_t* request, std::uint8_t* reply)
{
    return ControlMemory(kCanWrite, request, reply);
}

int CANVxd::WriteSwapped(const std::uint8_t* request, std::uint8_t* reply)
{
    return ControlMemory(kCanWriteSwapped, request, reply);
}

int CANVxd::Read(const std::uint8_t* request, std::uint8_t* reply)
{
    return ControlMemory(kCanRead, request, reply);
}

int CANVxd::ReadSwapped(const std::uint8_t* request, std::uint8_t* reply)
{
    return ControlMemory(kCanReadSwapped, request, reply);
}

// ---------------------------------------------------------------------------
// Transport

CCANComms::CCANComms(std::int16_t requestId, std::int16_t responseId, bool allowShortReplies, int canMode)
    : m_requestId(requestId)
    , m_responseId(responseId)
    , m_allowShortReplies(allowShortReplies)
    , m_canModeValue(canMode)
{
    SetMaxWriteBlockSize(512);
    SetMaxReadBlockSize(1024);
    m_driver = std::make_unique<CANVxd>();
    InitialiseDriver();
    m_lastStatus = 0;
    SetWriteBlockSize(-1);
    SetReadBlockSize(-1);
}

int CCANComms::GetDriverModeValue() const
{
    switch (m_canModeValue) {
    case 1: return 1;
    case 2: return 3;
    case 3: return 7;
    default: return 0;
    }
}

void CCANComms::InitialiseDriver()
{
    std::uint8_t record[kCanConfigRecordSize];
    const std::uint32_t values[8] = {10, 64, 72, static_cast<std::uint32_t>(GetDriverModeValue()), 20, 0x7FF,
                                     0x1FFFFFFF, 0x7FF};
    for (int i = 0; i < 8; ++i)
        PutCanLong(record + 4 * i, values[i]);
    std::uint8_t out[kCanControlReplySize] = {};
    m_driver->Configure(record, out);
    m_lastStatus = 0;
}

void CCANComms::FillRequest(std::uint8_t* request, int area) const
{
    std::memset(request, 0, kCanMemoryRequestSize);
    request[kCanReqRequestId] = static_cast<std::uint8_t>(m_requestId);
    request[kCanReqRequestId + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(m_requestId) >> 8);
    request[kCanReqResponseId] = static_cast<std::uint8_t>(m_responseId);
    request[kCanReqResponseId + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(m_responseId) >> 8);
    PutCanLong(request + kCanReqArea, static_cast<std::uint32_t>(area));
}

void CCANComms::TransferWithRetry(DriverCall call, const std::uint8_t* request, std::uint8_t* reply)
{
    const int attempts = std::max(1, m_Retries);
    for (int attempt = 1;; ++attempt) {
        try {
            (m_driver.get()->*call)(request, reply);
            break;
        } catch (const CANException&) {
            if (attempt >= attempts)
                throw;
        }
    }
    SetLastStatus(GetCanLong(reply + kCanRepStatus));
}

int CCANComms::WriteBlocks(const std::uint8_t* buffer, int length, int area, std::uint32_t offset, bool swap,
                           ProgressCallback callback, void* context)
{
    std::vector<std::uint8_t> request(kCanMemoryRequestSize);
    std::vector<std::uint8_t> reply(kCanMemoryReplySize);
    FillRequest(request.data(), area);
    int done = 0;
    while (done < length) {
        const int block = std::min(length - done, GetWriteBlockSize());
        PutCanLong(request.data() + kCanReqAddress, offset + static_cast<std::uint32_t>(done));
        PutCanLong(request.data() + kCanReqLength, static_cast<std::uint32_t>(block));
        std::memcpy(request.data() + kCanReqData, buffer + done, static_cast<std::size_t>(block));
        TransferWithRetry(swap ? &CANVxd::WriteSwapped : &CANVxd::Write, request.data(), reply.data());
        if (callback && !callback(context, done))
            throw CCommsAbortException("Set aborted");
        done += block;
    }
    return done;
}

int CCANComms::ReadBlocks(std::uint8_t* buffer, int length, int area, std::uint32_t offset, bool swap,
                          ProgressCallback callback, void* context)
{
    std::vector<std::uint8_t> request(kCanMemoryRequestSize);
    std::vector<std::uint8_t> reply(kCanMemoryReplySize);
    FillRequest(request.data(), area);
    int done = 0;
    int remaining = length;
    int emptyReplies = 0;
    while (remaining > 0) {
        const int block = std::min(remaining, GetReadBlockSize());
        PutCanLong(request.data() + kCanReqAddress, offset + static_cast<std::uint32_t>(done));
        PutCanLong(request.data() + kCanReqLength, static_cast<std::uint32_t>(block));
        std::fill(reply.begin(), reply.end(), 0);
        (m_driver.get()->*(swap ? &CANVxd::ReadSwapped : &CANVxd::Read))(request.data(), reply.data());
        SetLastStatus(GetCanLong(reply.data() + kCanRepStatus));
        const std::uint32_t count = GetCanLong(reply.data() + kCanRepCount);
        if (count > static_cast<std::uint32_t>(block))
            throw CANException(0xE0000008, "CAN Reply Data contained invalid length.");
        const int got = static_cast<int>(count);
        std::memcpy(buffer + done, reply.data() + kCanRepData, static_cast<std::size_t>(got));
        if (callback && !callback(context, done))
            throw CCommsAbortException("Read aborted");
        done += got;
        remaining -= got;
        if (m_allowShortReplies && got < block)
            break;
        if (got == 0 && ++emptyReplies >= kEmptyReplyLimit)
            throw CANException(kCanErrorTimeout, "CAN Reply contained no data.");
        if (got > 0)
            emptyReplies = 0;
    }
    return done;
}

int CCANComms::VerifyBlocks(const std::uint8_t* buffer, int length, int area, std::uint32_t offset, bool swap,
                            ProgressCallback callback, void* context)
{
    std::vector<std::uint8_t> request(kCanMemoryRequestSize);
    std::vector<std::uint8_t> reply(kCanMemoryReplySize);
    FillRequest(request.data(), area);
    int done = 0;
    while (done < length) {
        const int block = std::min(length - done, GetReadBlockSize());
        PutCanLong(request.data() + kCanReqAddress, offset + static_cast<std::uint32_t>(done));
        PutCanLong(request.data() + kCanReqLength, static_cast<std::uint32_t>(block));
        std::fill(reply.begin(), reply.end(), 0);
        const int outCount =
            (m_driver.get()->*(swap ? &CANVxd::ReadSwapped : &CANVxd::Read))(request.data(), reply.data());
        SetLastStatus(GetCanLong(reply.data() + kCanRepStatus));
        if (m_allowShortReplies && outCount != block)
            throw CCommsVerifyException();
        if (std::memcmp(reply.data() + kCanRepData, buffer + done, static_cast<std::size_t>(block)) != 0)
            throw CCommsVerifyException();
        if (callback && !callback(context, done))
            throw CCommsAbortException("Verify aborted");
        done += block;
    }
    return done;
}

int CCANComms::Write(const std::uint8_t* buffer, int length, int area, std::uint32_t offset,
                     ProgressCallback callback, void* context)
{
    return WriteBlocks(buffer, length, area, offset, false, callback, context);
}

int CCANComms::WriteSwapped(const std::uint8_t* buffer, int length, int area, std::uint32_t offset,
                            ProgressCallback callback, void* context)
{
    return WriteBlocks(buffer, length, area, offset, true, callback, context);
}

int CCANComms::Read(std::uint8_t* buffer, int length, int area, std::uint32_t offset, ProgressCallback callback,
                    void* context)
{
    return ReadBlocks(buffer, length, area, offset, false, callback, context);
}

int CCANComms::ReadSwapped(std::uint8_t* buffer, int length, int area, std::uint32_t offset,
                           ProgressCallback callback, void* context)
{
    return ReadBlocks(buffer, length, area, offset, true, callback, context);
}

int CCANComms::Verify(const std::uint8_t* buffer, int length, int area, std::uint32_t offset,
                      ProgressCallback callback, void* context)
{
    return VerifyBlocks(buffer, length, area, offset, false, callback, context);
}

int CCANComms::VerifySwapped(const std::uint8_t* buffer, int length, int area, std::uint32_t offset,
                             ProgressCallback callback, void* context)
{
    return VerifyBlocks(buffer, length, area, offset, true, callback, context);
}

int CCANComms::EraseFlash(int area, std::uint32_t offset, int length)
{
    std::vector<std::uint8_t> request(kCanMemoryRequestSize);
    std::vector<std::uint8_t> reply(kCanMemoryReplySize);
    FillRequest(request.data(), area);
    PutCanLong(request.data() + kCanReqAddress, offset);
    TransferWithRetry(&CANVxd::Write, request.data(), reply.data());
    return length;
}

std::string CCANComms::GetDescription()
{
    std::string name = "CAN Cable";
    const int slot = FindCanSlot(m_requestId, m_responseId);
    if (slot >= 0)
        name += " to " + GetCanSlotName(slot);
    char text[96];
    std::snprintf(text, sizeof text, "%s (0x%03X, 0x%03X)", name.c_str(), m_requestId, m_responseId);
    return text;
}
