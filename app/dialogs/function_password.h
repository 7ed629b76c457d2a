#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// Seven device functions can each be locked by a password. The device keeps a
// table with one check value per function; the program asks for the password
// before a locked function and compares. An override code, handed to the
// device, can stand in for a forgotten password.

constexpr int kFunctionSendConfiguration = 0;
constexpr int kFunctionEngineLog = 1;
constexpr int kFunctionClearLoggingMemory = 2;
constexpr int kFunctionDisplaySettings = 3;
constexpr int kFunctionCommsSettings = 4;
constexpr int kFunctionReadConfiguration = 5;
constexpr int kFunctionDiagnosticLog = 6;
constexpr int kFunctionPasswordCount = 7;

// Device memory area and offset of the password table, and its size.
constexpr int kFunctionPasswordTableArea = 31;
constexpr int kFunctionPasswordTableOffset = 0;
constexpr std::size_t kFunctionPasswordTableBytes = 128;
// The two words that mark a table as written by the password-setting window.
constexpr std::uint32_t kFunctionPasswordMarkerFirst = 0x5057524Bu;
constexpr std::uint32_t kFunctionPasswordMarkerLast = 0x4B525750u;

// Override codes go to consecutive words of device memory area 8, one slot per
// function in index order; the last two digits of a code name the slot plus
// kOverrideCodeSlotOffset.
constexpr int kOverrideSlotArea = 8;
constexpr int kFirstOverrideSlot = 16;
constexpr int kOverrideCodeSlotOffset = 0x35;

// The password table as read from the device: word 0 and word 31 are the
// markers, words 1 to 7 the check values of functions 0 to 6 (0 = no password).
struct FunctionPasswordTable {
    std::array<std::uint32_t, 32> Words{};

    // Words are little-endian; anything but exactly 128 bytes raises Exception.
    static FunctionPasswordTable FromBytes(const std::uint8_t* data, std::size_t count);
    std::array<std::uint8_t, kFunctionPasswordTableBytes> ToBytes() const;
};

// CRC-32 of the 8-bit text, with a CRC of 0 made 1, so only the empty text
// gives 0 (no password).
std::uint32_t FunctionPasswordHash(const std::string& password);

bool IsPasswordTableValid(const FunctionPasswordTable& table);
bool IsFunctionPasswordSet(int index, const FunctionPasswordTable& table);
// Marks the table valid and stores the password's check value for the
// function; the empty password clears it. Raises Exception for a bad index.
void SetFunctionPassword(int index, const std::string& password, FunctionPasswordTable& table);

// "Enter password to ..." for functions 0 to 6; empty for other indexes.
std::string DefaultFunctionPasswordPrompt(int index);
// The override slot of a function, or -1 for an index outside 0 to 6.
int FunctionOverrideSlot(int index);

// What an override code needs of the device comms object: a memory write with
// the bytes of every 16-bit word swapped on the wire. Failures are thrown.
class IDeviceMemoryWriter {
public:
    virtual ~IDeviceMemoryWriter() = default;
    virtual void WriteSwapped(const std::uint8_t* data, int count, int area, int offset) = 0;
};

// Makes the comms object for the current connection that an override code is
// written through when the caller has none.
using DeviceMemoryWriterFactory = std::function<std::unique_ptr<IDeviceMemoryWriter>()>;
// The logger's comms over the current connection, which raise when no
// connection can be made.
std::unique_ptr<IDeviceMemoryWriter> MakeCurrentConnectionWriter();

// Blanks and dashes are ignored; ten hex digits remain: eight of the override
// value and two naming the slot. True when the code is for this slot and its
// value was written to the device; a failed write gives false. Without comms
// of the caller's own, makeWriter's are made, used and dropped.
bool TryPasswordOverrideCode(const std::string& entered, int slot, IDeviceMemoryWriter* comms,
                             const DeviceMemoryWriterFactory& makeWriter = &MakeCurrentConnectionWriter);

// True when the function is not locked or the user gave its password (or,
// with allowOverride, an accepted override code) within the tries. Cancel
// ends the check at once with false. An empty prompt means the default one.
bool CheckFunctionPassword(int index, const FunctionPasswordTable& table, std::int32_t tries,
                           IDeviceMemoryWriter* comms, const std::string& prompt,
                           bool allowOverride);

class CDeviceComms;
// Override codes written over comms the caller has open.
class CCommsMemoryWriter : public IDeviceMemoryWriter {
public:
    explicit CCommsMemoryWriter(CDeviceComms& comms) : m_comms(comms) {}
    void WriteSwapped(const std::uint8_t* data, int count, int area, int offset) override;

private:
    CDeviceComms& m_comms;
};

// The check with the default prompt, three tries and override codes, against
// the 128-byte table read from the logger over the comms still open.
bool CheckDeviceFunctionPassword(int index, const std::uint8_t* table, CDeviceComms& comms);
