#pragma once

#include "config/tree/comms_template_layout.h"
#include "config/tree/function_sections.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// The comms templates as the image and the comms setup files hold them: a
// serial (RS232_COMMS_SETUP) or CAN (CAN_COMMS_SETUP) record with 256
// DATA_INFO channel entries and 16 COMMS_MESSAGE_ID identifiers. Each
// record is its bytes, read and written field by field, little-endian; the
// 32-bit values the device reads as two words, high word first, have
// accessors that swap them. Reserved bytes are carried unchanged.

namespace comms_bytes {

inline std::uint16_t UInt16(const std::uint8_t* at)
{
    return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}
inline std::int16_t Int16(const std::uint8_t* at) { return static_cast<std::int16_t>(UInt16(at)); }
inline void SetUInt16(std::uint8_t* at, std::uint16_t value)
{
    at[0] = static_cast<std::uint8_t>(value & 0xFF);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}
inline void SetInt16(std::uint8_t* at, std::int16_t value) { SetUInt16(at, static_cast<std::uint16_t>(value)); }
// The high word first, each word little-endian.
inline std::uint32_t SwappedUInt32(const std::uint8_t* at)
{
    return (std::uint32_t{UInt16(at)} << 16) | UInt16(at + 2);
}
inline void SetSwappedUInt32(std::uint8_t* at, std::uint32_t value)
{
    SetUInt16(at, static_cast<std::uint16_t>(value >> 16));
    SetUInt16(at + 2, static_cast<std::uint16_t>(value & 0xFFFF));
}

} // namespace comms_bytes

// Bytes of a fixed size with the field helpers the records share.
template <std::size_t Size>
struct CommsRecordBytes {
    static constexpr std::size_t kBytes = Size;
    std::array<std::uint8_t, Size> Bytes {};

    void Clear() { Bytes.fill(0); }
    // Copies the record from or to Size bytes (an image's template, a file's body).
    void ReadFrom(const std::uint8_t* data) { std::memcpy(Bytes.data(), data, Size); }
    void WriteTo(std::uint8_t* data) const { std::memcpy(data, Bytes.data(), Size); }
    bool operator==(const CommsRecordBytes&) const = default;

protected:
    std::int16_t Int16At(std::size_t offset) const { return comms_bytes::Int16(Bytes.data() + offset); }
    std::uint16_t UInt16At(std::size_t offset) const { return comms_bytes::UInt16(Bytes.data() + offset); }
    void SetInt16At(std::size_t offset, std::int16_t value) { comms_bytes::SetInt16(Bytes.data() + offset, value); }
    void SetUInt16At(std::size_t offset, std::uint16_t value) { comms_bytes::SetUInt16(Bytes.data() + offset, value); }
    std::uint32_t SwappedAt(std::size_t offset) const { return comms_bytes::SwappedUInt32(Bytes.data() + offset); }
    void SetSwappedAt(std::size_t offset, std::uint32_t value)
    {
        comms_bytes::SetSwappedUInt32(Bytes.data() + offset, value);
    }
    // The text up to the first NUL, at most bytes characters: a name read
    // from a file or an image needs no terminator.
    std::string TextAt(std::size_t offset, std::size_t bytes) const
    {
        const char* text = reinterpret_cast<const char*>(Bytes.data() + offset);
        return std::string(text, ::strnlen(text, bytes));
    }
    // At most bytes - 1 characters, zero-filled, so a terminator always follows.
    void SetTextAt(std::size_t offset, std::size_t bytes, const std::string& text)
    {
        std::memset(Bytes.data() + offset, 0, bytes);
        std::memcpy(Bytes.data() + offset, text.data(), std::min(text.size(), bytes - 1));
    }
};

// One channel of a message.
struct DATA_INFO : CommsRecordBytes<comms_layout::kItemBytes> {
    static constexpr std::size_t kReceivedChannel = comms_layout::kItemReceived;
    static constexpr std::size_t kOffset = comms_layout::kItemOffset;
    static constexpr std::size_t kLength = comms_layout::kItemLength;
    static constexpr std::size_t kMaskLow = comms_layout::kItemMask;
    static constexpr std::size_t kMultiplier = comms_layout::kItemMultiplier;
    static constexpr std::size_t kDivisor = comms_layout::kItemDivisor;
    static constexpr std::size_t kAdder = comms_layout::kItemAdder;
    static constexpr std::size_t kDefaultValue = 16;
    static constexpr std::size_t kUnsigned = 18;
    static constexpr std::size_t kNotGenerated = comms_layout::kItemDisabled;
    static constexpr std::size_t kTransmittedChannel = comms_layout::kItemTransmitted;
    static constexpr std::size_t kMaskHigh = 26;
    static constexpr std::size_t kSignBit = 28;

    // The decimal format codes of a receiving "Delimited Decimal" entry.
    static constexpr std::int16_t kAsReceived = 0;
    static constexpr std::int16_t kDecimalPlaces = 0x1000;
    static constexpr std::int16_t kGpsLatLong = 0x2000;

    std::int16_t GetReceivedChannel() const { return Int16At(kReceivedChannel); }
    void SetReceivedChannel(std::int16_t id) { SetInt16At(kReceivedChannel, id); }
    std::int16_t GetOffset() const { return Int16At(kOffset); }
    void SetOffset(std::int16_t offset) { SetInt16At(kOffset, offset); }
    std::int16_t GetLength() const { return Int16At(kLength); }
    void SetLength(std::int16_t length) { SetInt16At(kLength, length); }
    // The mask's low word; the modulus or decimal places of the decimal formats.
    std::uint16_t GetMaskLow() const { return UInt16At(kMaskLow); }
    void SetMaskLow(std::uint16_t value) { SetUInt16At(kMaskLow, value); }
    std::uint16_t GetMaskHigh() const { return UInt16At(kMaskHigh); }
    void SetMaskHigh(std::uint16_t value) { SetUInt16At(kMaskHigh, value); }
    std::uint32_t GetMask() const { return (std::uint32_t{GetMaskHigh()} << 16) | GetMaskLow(); }
    void SetMask(std::uint32_t mask)
    {
        SetMaskLow(static_cast<std::uint16_t>(mask & 0xFFFF));
        SetMaskHigh(static_cast<std::uint16_t>(mask >> 16));
    }
    std::int16_t GetMultiplier() const { return Int16At(kMultiplier); }
    void SetMultiplier(std::int16_t value) { SetInt16At(kMultiplier, value); }
    std::int16_t GetDivisor() const { return Int16At(kDivisor); }
    void SetDivisor(std::int16_t value) { SetInt16At(kDivisor, value); }
    std::int16_t GetAdder() const { return Int16At(kAdder); }
    void SetAdder(std::int16_t value) { SetInt16At(kAdder, value); }
    std::int16_t GetDefaultValue() const { return Int16At(kDefaultValue); }
    void SetDefaultValue(std::int16_t value) { SetInt16At(kDefaultValue, value); }
    bool IsUnsigned() const { return Int16At(kUnsigned) != 0; }
    void SetUnsigned(bool value) { SetInt16At(kUnsigned, value ? 1 : 0); }
    bool IsNotGenerated() const { return Int16At(kNotGenerated) != 0; }
    void SetNotGenerated(bool value) { SetInt16At(kNotGenerated, value ? 1 : 0); }
    std::int16_t GetTransmittedChannel() const { return Int16At(kTransmittedChannel); }
    void SetTransmittedChannel(std::int16_t id) { SetInt16At(kTransmittedChannel, id); }
    std::int16_t GetSignBit() const { return Int16At(kSignBit); }
    void SetSignBit(std::int16_t bit) { SetInt16At(kSignBit, bit); }

    // The transmitted channel when transmit, else the received one, set above 0.
    bool HasChannel(bool transmit) const
    {
        return (transmit ? GetTransmittedChannel() : GetReceivedChannel()) > 0;
    }
};

// The identifier of one message of a compound message.
struct COMMS_MESSAGE_ID : CommsRecordBytes<10> {
    static constexpr std::size_t kOffset = 0;
    static constexpr std::size_t kIdentifier = 2;
    static constexpr std::size_t kIdentifierMask = 4;

    std::uint16_t GetOffset() const { return UInt16At(kOffset); }
    void SetOffset(std::uint16_t offset) { SetUInt16At(kOffset, offset); }
    std::uint16_t GetIdentifier() const { return UInt16At(kIdentifier); }
    void SetIdentifier(std::uint16_t id) { SetUInt16At(kIdentifier, id); }
    std::uint16_t GetIdentifierMask() const { return UInt16At(kIdentifierMask); }
    void SetIdentifierMask(std::uint16_t mask) { SetUInt16At(kIdentifierMask, mask); }
    // A mask of 0 leaves the identifier undefined.
    bool IsDefined() const { return GetIdentifierMask() != 0; }
};

// Where the fields that both record kinds hold at different places lie.
struct Rs232CommsLayout {
    static constexpr std::size_t kBytes = function_sections::kSerialTemplateBytes;
    static constexpr std::size_t kDiagnosticChannel = comms_layout::kSerialDiagnostic;
    static constexpr std::size_t kName = comms_layout::kSerialName;
    static constexpr std::size_t kDelimiter = 8036;
    static constexpr std::size_t kTermination = 8038;
    static constexpr std::size_t kReceiveTimeout = 8042;
    static constexpr std::size_t kCarrierRate = 7888;
};
struct CanCommsLayout {
    static constexpr std::size_t kBytes = function_sections::kCanTemplateBytes;
    static constexpr std::size_t kDiagnosticChannel = comms_layout::kCanDiagnostic;
    static constexpr std::size_t kName = comms_layout::kCanName;
    static constexpr std::size_t kDelimiter = 8026;
    static constexpr std::size_t kTermination = 8028;
    static constexpr std::size_t kReceiveTimeout = 8030;
    static constexpr std::size_t kCarrierRate = 8036;
};

// The part both record kinds share: device type, entries, format and
// messages (bytes 0 to 7879), and the fields placed by Layout.
template <class Layout>
struct CommsSetupRecord : CommsRecordBytes<Layout::kBytes> {
    static constexpr std::size_t kDeviceType = 0;
    static constexpr std::size_t kEntries = comms_layout::kItemsAreaOffset;
    static constexpr int kEntryCount = static_cast<int>(comms_layout::kItemCount);
    static constexpr int kMessageCount = static_cast<int>(comms_layout::kMessageCount);
    static constexpr int kEntriesPerMessage = static_cast<int>(comms_layout::kItemsPerMessage);
    static constexpr std::size_t kEntryAreaBytes = kEntryCount * DATA_INFO::kBytes;
    static constexpr std::size_t kFormat = comms_layout::kItemsAreaOffset + comms_layout::kFormat;
    static constexpr std::size_t kAlignment = kFormat + 2;
    static constexpr std::size_t kCompound = comms_layout::kItemsAreaOffset + comms_layout::kCompound;
    static constexpr std::size_t kCounts = comms_layout::kItemsAreaOffset + comms_layout::kCounts;
    static constexpr std::size_t kMessageIds = kCounts + 2 * kMessageCount;
    static constexpr std::size_t kNameBytes = comms_layout::kCanNameBytes;

    // The formats.
    static constexpr std::int16_t kFixedBinary = 0;
    static constexpr std::int16_t kFixedHex = 1;
    static constexpr std::int16_t kFixedDecimal = 2;
    static constexpr std::int16_t kDelimitedHex = 3;
    static constexpr std::int16_t kDelimitedDecimal = 4;
    static constexpr std::int16_t kFastBinary = 5;

    std::int16_t GetDeviceType() const { return this->Int16At(kDeviceType); }
    void SetDeviceType(std::int16_t type) { this->SetInt16At(kDeviceType, type); }

    // Entry index 0 to 255; message m of a compound message owns m x 16 onwards.
    DATA_INFO GetEntry(int index) const
    {
        DATA_INFO entry;
        entry.ReadFrom(this->Bytes.data() + EntryOffset(index));
        return entry;
    }
    void SetEntry(int index, const DATA_INFO& entry) { entry.WriteTo(this->Bytes.data() + EntryOffset(index)); }
    // Zeroes all 256 entries.
    void ClearEntries() { std::memset(this->Bytes.data() + kEntries, 0, kEntryAreaBytes); }

    std::int16_t GetFormat() const { return this->Int16At(kFormat); }
    void SetFormat(std::int16_t format) { this->SetInt16At(kFormat, format); }
    std::int16_t GetAlignment() const { return this->Int16At(kAlignment); }
    void SetAlignment(std::int16_t alignment) { this->SetInt16At(kAlignment, alignment); }
    bool IsCompound() const { return this->Int16At(kCompound) != 0; }
    void SetCompound(bool compound) { this->SetInt16At(kCompound, compound ? 1 : 0); }

    // The stored count of message 0 to 15 held to what the message can
    // hold (16 in a compound message, 256 in a single one); 0 when negative.
    int GetChannelCount(int message) const
    {
        const int count = this->Int16At(kCounts + 2 * static_cast<std::size_t>(message));
        const int room = IsCompound() ? kEntriesPerMessage : kEntryCount;
        return count < 0 ? 0 : std::min(count, room);
    }
    void SetChannelCount(int message, int count)
    {
        this->SetInt16At(kCounts + 2 * static_cast<std::size_t>(message), static_cast<std::int16_t>(count));
    }

    COMMS_MESSAGE_ID GetMessageId(int message) const
    {
        COMMS_MESSAGE_ID id;
        id.ReadFrom(this->Bytes.data() + MessageIdOffset(message));
        return id;
    }
    void SetMessageId(int message, const COMMS_MESSAGE_ID& id)
    {
        id.WriteTo(this->Bytes.data() + MessageIdOffset(message));
    }

    std::int16_t GetDiagnosticChannel() const { return this->Int16At(Layout::kDiagnosticChannel); }
    void SetDiagnosticChannel(std::int16_t id) { this->SetInt16At(Layout::kDiagnosticChannel, id); }
    // At most 127 characters, with or without a terminator in the field.
    std::string GetName() const { return this->TextAt(Layout::kName, kNameBytes - 1); }
    void SetName(const std::string& name) { this->SetTextAt(Layout::kName, kNameBytes, name); }
    std::int16_t GetDelimiter() const { return this->Int16At(Layout::kDelimiter); }
    void SetDelimiter(std::int16_t code) { this->SetInt16At(Layout::kDelimiter, code); }
    std::int16_t GetTermination() const { return this->Int16At(Layout::kTermination); }
    void SetTermination(std::int16_t termination) { this->SetInt16At(Layout::kTermination, termination); }
    std::int16_t GetReceiveTimeout() const { return this->Int16At(Layout::kReceiveTimeout); }
    void SetReceiveTimeout(std::int16_t ms) { this->SetInt16At(Layout::kReceiveTimeout, ms); }
    // 0: not limited to the modem carrier rate.
    std::uint32_t GetCarrierRate() const { return this->SwappedAt(Layout::kCarrierRate); }
    void SetCarrierRate(std::uint32_t rate) { this->SetSwappedAt(Layout::kCarrierRate, rate); }

    // How many of the 256 entries have a channel in the direction.
    int CountEntriesWithChannel(bool transmit) const
    {
        int count = 0;
        for (int i = 0; i < kEntryCount; ++i)
            if (GetEntry(i).HasChannel(transmit))
                ++count;
        return count;
    }

    static constexpr std::size_t EntryOffset(int index)
    {
        return kEntries + static_cast<std::size_t>(index) * DATA_INFO::kBytes;
    }
    static constexpr std::size_t MessageIdOffset(int message)
    {
        return kMessageIds + static_cast<std::size_t>(message) * COMMS_MESSAGE_ID::kBytes;
    }
};

// A serial interface's template.
struct RS232_COMMS_SETUP : CommsSetupRecord<Rs232CommsLayout> {
    static constexpr std::size_t kBaudRate = 7884;
    static constexpr std::size_t kSerialFormat = 7892;
    static constexpr std::size_t kTransmissionControlChannel = comms_layout::kSerialCarrierDetect;
    static constexpr std::size_t kStreaming = 8040;

    // The one-of-n bit groups of the serial format.
    static constexpr std::uint16_t kDataBitsMask = 0x001F;
    static constexpr std::uint16_t kStopBitsMask = 0x00E0;
    static constexpr std::uint16_t kParityMask = 0x0700;
    static constexpr std::uint16_t kFlowControlMask = 0x3800;

    std::uint32_t GetBaudRate() const { return SwappedAt(kBaudRate); }
    void SetBaudRate(std::uint32_t baud) { SetSwappedAt(kBaudRate, baud); }
    std::uint16_t GetSerialFormat() const { return UInt16At(kSerialFormat); }
    void SetSerialFormat(std::uint16_t bits) { SetUInt16At(kSerialFormat, bits); }
    std::int16_t GetTransmissionControlChannel() const { return Int16At(kTransmissionControlChannel); }
    void SetTransmissionControlChannel(std::int16_t id) { SetInt16At(kTransmissionControlChannel, id); }
    bool IsStreaming() const { return Int16At(kStreaming) == 1; }
    void SetStreaming(bool streaming) { SetInt16At(kStreaming, streaming ? 1 : 0); }
};

// A CAN bus's template.
struct CAN_COMMS_SETUP : CommsSetupRecord<CanCommsLayout> {
    static constexpr std::size_t kCanBus = comms_layout::kCanBus;
    static constexpr std::size_t kExtended = 7884;
    static constexpr std::size_t kBaseAddressHigh = 7886;
    static constexpr std::size_t kBaseAddressLow = 7888;
    static constexpr std::size_t kAsyncDeviceType = comms_layout::kCanExpanderSerialType;
    static constexpr std::size_t kTransmitRate = 8032;
    static constexpr std::size_t kFastReceive = 8034;

    static constexpr std::uint32_t kStandardIdMask = 0x7FF;
    static constexpr std::uint32_t kExtendedIdMask = 0x1FFFFFFF;

    std::int16_t GetCanBus() const { return Int16At(kCanBus); }
    void SetCanBus(std::int16_t bus) { SetInt16At(kCanBus, bus); }
    bool IsExtended() const { return Int16At(kExtended) == 1; }
    void SetExtended(bool extended) { SetInt16At(kExtended, extended ? 1 : 0); }
    // (high << 16) | low when extended, the low word alone when standard.
    std::uint32_t GetBaseAddress() const
    {
        const std::uint32_t low = UInt16At(kBaseAddressLow);
        return IsExtended() ? (std::uint32_t{UInt16At(kBaseAddressHigh)} << 16) | low : low;
    }
    // Writes both words; set the extended flag first.
    void SetBaseAddress(std::uint32_t address)
    {
        SetUInt16At(kBaseAddressHigh, IsExtended() ? static_cast<std::uint16_t>(address >> 16) : 0);
        SetUInt16At(kBaseAddressLow, static_cast<std::uint16_t>(address & 0xFFFF));
    }
    std::int16_t GetAsyncDeviceType() const { return Int16At(kAsyncDeviceType); }
    void SetAsyncDeviceType(std::int16_t type) { SetInt16At(kAsyncDeviceType, type); }
    std::int16_t GetTransmitRate() const { return Int16At(kTransmitRate); }
    void SetTransmitRate(std::int16_t rate) { SetInt16At(kTransmitRate, rate); }
    bool IsFastReceive() const { return Int16At(kFastReceive) == 1; }
    void SetFastReceive(bool fast) { SetInt16At(kFastReceive, fast ? 1 : 0); }
};

// How many of the record's 256 entries have a channel in its direction:
// transmit for a transmitting CAN device type, or an async expander whose
// serial device type transmits (the program-wide device type lists).
int CountCommsChannels(const CAN_COMMS_SETUP& setup);

// Whether the template takes part in its bus's identifier checks: never
// with device type 0; always for a telemetry device (also behind an async
// expander); otherwise when it has channels.
bool IsCommsTemplateInUse(const CAN_COMMS_SETUP& setup);
