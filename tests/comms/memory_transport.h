/*
 * An in-memory transport for tests of code that reads and writes device areas. Reads and writes,
 * plain or swapped, go through one copy routine over byte vectors kept per area, which also counts
 * reads and can make them fail. Tests prepare the contents and the failures through the public
 * members.
 */
#pragma once

#include "comms/comms_protocol.h"
#include "comms/commsexception.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace kvrtest {

// Device memory as 16-bit words high byte first, the way the logger keeps
// it; the swapped forms exchange the bytes of each word.
class MemoryTransport : public CTransportComms {
public:
    int Write(const std::uint8_t* buffer, int length, int area, std::uint32_t offset, ProgressCallback,
              void*) override
    {
        // Copy only reads from the buffer when its last argument is true, so the const data stays
        // untouched.
        return Copy(const_cast<std::uint8_t*>(buffer), length, area, offset, false, true);
    }
    int Read(std::uint8_t* buffer, int length, int area, std::uint32_t offset, ProgressCallback, void*) override
    {
        return Copy(buffer, length, area, offset, false, false);
    }
    // Reports success for the full length without comparing anything; VerifySwapped and EraseFlash
    // likewise leave the areas as they are.
    int Verify(const std::uint8_t*, int length, int, std::uint32_t, ProgressCallback, void*) override
    {
        return length;
    }
    int WriteSwapped(const std::uint8_t* buffer, int length, int area, std::uint32_t offset, ProgressCallback,
                     void*) override
    {
        return Copy(const_cast<std::uint8_t*>(buffer), length, area, offset, true, true);
    }
    int ReadSwapped(std::uint8_t* buffer, int length, int area, std::uint32_t offset, ProgressCallback,
                    void*) override
    {
        return Copy(buffer, length, area, offset, true, false);
    }
    int VerifySwapped(const std::uint8_t*, int length, int, std::uint32_t, ProgressCallback, void*) override
    {
        return length;
    }
    int EraseFlash(int, std::uint32_t, int length) override { return length; }
    std::string GetDescription() override { return "Memory"; }

    void SetWord(int area, std::uint32_t offset, std::uint16_t value)
    {
        auto& bytes = Areas[area];
        // Grows the area with zeros when needed and never shrinks it. A value of 0x1234 at offset
        // 6 becomes 0x12 at 6 and 0x34 at 7.
        bytes.resize(std::max<std::size_t>(bytes.size(), offset + 2));
        bytes[offset] = static_cast<std::uint8_t>(value >> 8);
        bytes[offset + 1] = static_cast<std::uint8_t>(value);
    }
    int ReadsOf(int area) const
    {
        // A lookup with find, so asking about an area does not create an entry for it.
        const auto found = Reads.find(area);
        return found == Reads.end() ? 0 : found->second;
    }

    std::map<int, std::vector<std::uint8_t>> Areas;
    std::map<int, int> Reads;
    // Runs inside each read, before it copies.
    std::function<void()> DuringRead;
    bool FailReads = false;
    // Reads of these areas fail with the CAN error code.
    std::map<int, std::uint32_t> CanErrors;

private:
    int Copy(std::uint8_t* buffer, int length, int area, std::uint32_t offset, bool swap, bool write)
    {
        if (!write) {
            // Counted before the failures below, so a read that throws is counted too.
            ++Reads[area];
            if (DuringRead) {
                // Moved out of the member before it runs, so a read made inside the hook does not
                // start it again. A test sets the hook anew for another read.
                auto during = std::move(DuringRead);
                during();
            }
            // Checked after the hook, which can therefore make the very read it runs in fail. This
            // failure takes precedence over an area's CAN error.
            if (FailReads)
                throw CCommsException(2, 12, "Timeout reading packet header on device Memory");
            if (const auto error = CanErrors.find(area); error != CanErrors.end())
                throw CANException(error->second, "");
        }
        auto& bytes = Areas[area];
        // Reading past what was stored extends the area and yields zeros instead of failing.
        bytes.resize(std::max<std::size_t>(bytes.size(), offset + static_cast<std::size_t>(length)));
        for (int i = 0; i < length; ++i) {
            // i ^ 1 pairs the indexes 0 with 1 and 2 with 3, counted from the offset, which
            // exchanges the bytes of each word. Swapped transfers need an even length.
            const std::size_t at = offset + static_cast<std::size_t>(swap ? i ^ 1 : i);
            if (write)
                bytes[at] = buffer[i];
            else
                buffer[i] = bytes[at];
        }
        return length;
    }
};

} // namespace kvrtest
