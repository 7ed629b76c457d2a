/*
 * Supplies what the concrete modes build on: the common fields of the 40-byte output record, the
 * head of the archive form, the channel name lookup and the low-level writers. A derived mode
 * calls WriteOutputRecord, SaveHead or LoadHead first and then adds its own fields.
 */
#include "setup/outputs/auxiliary_mode_base.h"

#include "channels/dictionary/channel_list.h"
#include "device/device_config.h"
#include "device/device_pin.h"
#include "device/quarn_device.h"
#include "foundation/pointer_record.h"
#include "foundation/stream_io.h"

namespace {

const char* const kModeNames[kAuxModeCount] = {
    "Off", "On/Off", "Light", "Duty Cycle Control", "Frequency Control", "Duty Cycle & Frequency Control",
    "Video Sync", "Timed Events",
};

} // namespace

// The object is built on the first call and shared from then on, so static initialisation order
// does not matter.
const DisplayUnits& AuxDutyUnits()
{
    static const DisplayUnits units(21, 0, -2, -1);
    return units;
}

const DisplayUnits& AuxFrequencyUnits()
{
    static const DisplayUnits units(9, 0, 0, -1);
    return units;
}

const char* AuxModeName(int mode)
{
    // LoadHead can deliver any number from 0 to 255, hence the check: 7 gives "Timed Events", 8
    // gives "".
    return mode >= 0 && mode < kAuxModeCount ? kModeNames[mode] : "";
}

bool CAuxiliaryModeBase::IsEqual(const IAuxiliaryMode* other) const
{
    if (other == nullptr)
        return false;
    if (other == static_cast<const IAuxiliaryMode*>(this))
        return true;
    // Pin, id and settings do not count here; derived classes compare their own fields on top.
    return other->GetMode() == m_mode;
}

std::string CAuxiliaryModeBase::GetModeName() const
{
    return AuxModeName(m_mode);
}

void CAuxiliaryModeBase::WriteOutputRecord(std::span<std::uint8_t, 40> record) const
{
    PutInt16(record, 20, static_cast<std::int16_t>(m_mode));
    // Without a pin, bytes 22 and 23 keep what the caller had in them.
    if (m_pin != nullptr)
        PutInt16(record, 22, m_pin->IsEnabled() ? 1 : 0);
}

void CAuxiliaryModeBase::SaveHead(std::ostream& stream)
{
    SavePointer<IDevicePin>(CurrentArchive, m_pin);
    WriteStreamUByte(stream, static_cast<unsigned char>(m_mode));
}

void CAuxiliaryModeBase::LoadHead(std::istream& stream)
{
    // The cast gives null when the loaded object is not an output pin; Config and
    // WriteOutputRecord both accept that.
    m_pin = dynamic_cast<IOutputPin*>(LoadReferencePointer<IDevicePin>(CurrentArchive));
    unsigned char mode = 0;
    ReadStreamUByte(stream, mode);
    m_mode = mode;
}

const CDeviceConfig* CAuxiliaryModeBase::Config() const
{
    const IQuarnDevice* device = m_pin ? m_pin->GetDevice() : nullptr;
    return device ? device->GetConfig() : nullptr;
}

std::string CAuxiliaryModeBase::ChannelName(std::int16_t id) const
{
    if (id <= 0)
        return {};
    const CDeviceConfig* config = Config();
    const ChannelList* channels = config ? config->GetChannelList() : nullptr;
    // A missing pin, device or configuration ends here too, and reads the same as an unlisted
    // channel.
    if (channels == nullptr)
        return "Channel Not Found";
    return channels->GetChannelName(id, "Channel Not Found", "");
}

void CAuxiliaryModeBase::PutInt16(std::span<std::uint8_t, 40> record, std::size_t offset, std::int16_t value)
{
    // Low byte first; going through unsigned keeps negatives intact: -2 becomes 0xFFFE, stored as
    // FE FF. The span does not check the index, so offset may be 38 at most.
    const auto word = static_cast<std::uint16_t>(value);
    record[offset] = static_cast<std::uint8_t>(word & 0xFF);
    record[offset + 1] = static_cast<std::uint8_t>(word >> 8);
}

void CAuxiliaryModeBase::PutChannel(std::span<std::uint8_t, 40> record, std::size_t offset, const CHANX& channel)
{
    PutInt16(record, offset, channel.ID);
    PutInt16(record, offset + 2, channel.X);
}

void CAuxiliaryModeBase::SaveChannel(std::ostream& stream, const CHANX& channel)
{
    WriteStreamShort(stream, channel.ID);
    WriteStreamShort(stream, channel.X);
}

void CAuxiliaryModeBase::LoadChannel(std::istream& stream, CHANX& channel)
{
    ReadStreamShort(stream, channel.ID);
    ReadStreamShort(stream, channel.X);
}
