#pragma once

#include <cstdint>

// What every gateway command and protocol-client operation answers: negative
// for failure, zero or positive for success, positive values carrying news.
namespace qrn::gw {

using Result = std::int32_t;

// The wait for a response ran out on every try.
inline constexpr Result kResultNoAnswer = static_cast<Result>(0xC4600100u);
// The transport refused to open, a read or write failed, or closing failed.
inline constexpr Result kResultTransportFailure = static_cast<Result>(0xC4600101u);
// Bad sync bytes, a length out of bounds or past the bytes read, the
// response flag missing, a wrong header length, a payload CRC mismatch.
inline constexpr Result kResultMalformed = static_cast<Result>(0xC4600103u);
inline constexpr Result kResultHeaderCrc = static_cast<Result>(0xC4600104u);
// The open sequence's name for an open command nobody answered.
inline constexpr Result kResultOpenNotAnswered = static_cast<Result>(0xC4600105u);
// Plus the gateway's non-zero status byte.
inline constexpr Result kResultStatusBase = 0x04600000;
// A memory read answer carried fewer bytes than its frame asked for.
inline constexpr Result kResultShortRead = 0x04600200;
// Opened, on a gateway older than version 4.
inline constexpr Result kResultOldGateway = 0x04600201;
// Inside the engine only: the response matches no outstanding command.
inline constexpr Result kResultNoOutstanding = static_cast<Result>(0x80004005u);
// Inside the engine only: the response is another command's; keep waiting.
inline constexpr Result kResultNotThisCommand = 1;

// The status the gateway gives a request whose header length it does not
// take for the command.
inline constexpr std::uint8_t kStatusBadHeaderLength = 35;

constexpr Result StatusResult(std::uint8_t status)
{
    return kResultStatusBase + status;
}

constexpr bool Failed(Result result)
{
    return result < 0;
}

} // namespace qrn::gw
