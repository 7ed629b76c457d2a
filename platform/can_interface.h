#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The CAN interface cable's driver calls: six control calls with fixed
// little-endian records. The backend is Linux's own CAN interfaces.
constexpr std::uint32_t kCanConfigure = 0x222000;
constexpr std::uint32_t kCanWriteSwapped = 0x222004;
constexpr std::uint32_t kCanReadSwapped = 0x222008;
constexpr std::uint32_t kCanSetRemoteRequest = 0x222010;
constexpr std::uint32_t kCanWrite = 0x222014;
constexpr std::uint32_t kCanRead = 0x222018;

constexpr int kCanConfigRecordSize = 32;
constexpr int kCanMemoryRequestSize = 2064;
constexpr int kCanMemoryReplySize = 2080;
constexpr int kCanRemoteRecordSize = 20;
constexpr int kCanControlReplySize = 8;
constexpr int kCanMaxData = 2048;

// Offsets in the memory request and reply records.
constexpr int kCanReqRequestId = 0;
constexpr int kCanReqResponseId = 2;
constexpr int kCanReqArea = 4;
constexpr int kCanReqAddress = 8;
constexpr int kCanReqLength = 12;
constexpr int kCanReqData = 16;
constexpr int kCanRepStatus = 12;
constexpr int kCanRepCount = 20;
constexpr int kCanRepWord1 = 24;
constexpr int kCanRepWord2 = 28;
constexpr int kCanRepData = 32;

// Driver error codes.
constexpr std::uint32_t kCanErrorNoInterface = 2;
constexpr std::uint32_t kCanErrorTimeout = 0xE0000009;
constexpr std::uint32_t kCanErrorNotOwner = 0xE000000E;

std::uint32_t GetCanLong(const std::uint8_t* at);
void PutCanLong(std::uint8_t* at, std::uint32_t value);

// One open CAN interface.
class CanInterface {
public:
    virtual ~CanInterface() = default;
    // 0 on success, else the driver's error code; outCount gets the bytes
    // of output filled.
    virtual std::uint32_t Control(std::uint32_t code, const std::uint8_t* in, int inSize, std::uint8_t* out,
                                  int outSize, int& outCount) = 0;
};

// Opens the named interface; null with error set when it cannot
// (kCanErrorNoInterface when there is no such interface).
using CanInterfaceOpener = std::function<std::unique_ptr<CanInterface>(const std::string& name, std::uint32_t& error)>;
std::unique_ptr<CanInterface> OpenCanInterface(const std::string& name, std::uint32_t& error);
// Tests put a fake in place of the system's interfaces; an empty opener
// restores them.
void SetCanInterfaceOpener(CanInterfaceOpener opener);
