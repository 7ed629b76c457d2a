// The live value areas of the simulated logger: a ramp that moves every slot
// on the logger's clock, the simulated inputs that the PC writes while the
// logger is in simulation mode, and the constant channels of its
// configuration, each in its own slot.
#include "channels/references/image_sections.h"
#include "comms/command_words.h"
#include "comms/memory_areas.h"
#include "tests/simlogger/sim_logger.h"

#include <algorithm>

namespace simlogger {

namespace {

int BytesPerSlot(int area)
{
    return area == MemoryArea::LiveValues32 ? 4 : 2;
}

// The configuration's constants block: entries of channel, 16-bit live slot,
// value, initial value and 4 reserved bytes; channel 0 is an unused entry.
constexpr std::uint32_t kConstantCount = 40;
constexpr std::uint32_t kConstantBytes = 12;
constexpr std::uint32_t kConstantSlotAt = 2;
constexpr std::uint32_t kConstantInitialValueAt = 6;

} // namespace

std::int16_t SimLogger::RampValue16(int slot, std::int64_t now)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(slot * 4 + now / 100));
}

std::int32_t SimLogger::RampValue32(int slot, std::int64_t now)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(slot) * 100000 + now));
}

std::int16_t SimLogger::LiveValue16(int slot) const
{
    return static_cast<std::int16_t>(GetWord(MemoryArea::LiveValues16, static_cast<std::uint32_t>(2 * slot)));
}

std::int32_t SimLogger::LiveValue32(int slot) const
{
    const auto at = static_cast<std::uint32_t>(4 * slot);
    return static_cast<std::int32_t>((std::uint32_t(GetWord(MemoryArea::LiveValues32, at)) << 16)
                                     | GetWord(MemoryArea::LiveValues32, at + 2));
}

bool SimLogger::SimulationEnabled() const
{
    return GetWord(MemoryArea::Control, SimulationControl::ControlOffset) == SimulationControl::Enable;
}

void SimLogger::TakeConstants(std::uint32_t writtenFrom, std::uint32_t writtenLength)
{
    // As a send leaves it: 16-bit words high byte first.
    std::map<int, std::int16_t> constants;
    const Bytes& configuration = m_areas[MemoryArea::Configuration];
    if (configuration.size() >= image_sections::kConstants + kConstantCount * kConstantBytes) {
        const int slots = std::min<int>(m_options.liveSlots, static_cast<int>(m_areas[MemoryArea::LiveValues16].size()) / 2);
        for (std::uint32_t i = 0; i < kConstantCount; ++i) {
            const std::uint32_t entry = image_sections::kConstants + i * kConstantBytes;
            const auto channel = static_cast<std::int16_t>(GetWord(MemoryArea::Configuration, entry));
            const auto slot = static_cast<std::int16_t>(GetWord(MemoryArea::Configuration, entry + kConstantSlotAt));
            // An erased block reads as channel -1.
            if (channel > 0 && slot >= 0 && slot < slots)
                constants[slot] =
                    static_cast<std::int16_t>(GetWord(MemoryArea::Configuration, entry + kConstantInitialValueAt));
        }
    }
    for (const auto& [slot, initial] : constants) {
        const auto at = static_cast<std::uint32_t>(2 * slot);
        const bool written = at + 2 > writtenFrom && at < writtenFrom + writtenLength;
        // A constant new to the logger starts at its initial value; one it
        // holds already keeps its value, and so does one just written.
        if (!m_constantSlots.contains(slot) && !written)
            SetWord(MemoryArea::LiveValues16, at, static_cast<std::uint16_t>(initial));
    }
    m_constantSlots.clear();
    for (const auto& entry : constants)
        m_constantSlots.insert(entry.first);
}

void SimLogger::AfterLiveWrite(int area, std::uint32_t offset, std::uint32_t length)
{
    if (area == MemoryArea::LiveValues16)
        TakeConstants(offset, length);
    if (area == MemoryArea::Control) {
        const std::uint32_t word = SimulationControl::ControlOffset;
        if (offset <= word && word + 2 <= offset + length && !SimulationEnabled())
            m_heldSlots.clear();
        return;
    }
    if ((area != MemoryArea::LiveValues16 && area != MemoryArea::LiveValues32) || length == 0 ||
        !SimulationEnabled())
        return;
    const int size = BytesPerSlot(area);
    std::vector<bool>& held = m_heldSlots[area];
    held.resize(m_areas[area].size() / static_cast<std::size_t>(size), false);
    for (std::uint32_t slot = offset / size; slot <= (offset + length - 1) / size && slot < held.size(); ++slot)
        held[slot] = true;
}

void SimLogger::BeforeLiveRead(int area)
{
    if (area == MemoryArea::LiveValues16)
        TakeConstants();
    if (!m_liveRamp)
        return;
    const int size = BytesPerSlot(area);
    const std::vector<bool>& held = m_heldSlots[area];
    const int slots = std::min<int>(m_options.liveSlots, static_cast<int>(m_areas[area].size()) / size);
    for (int slot = 0; slot < slots; ++slot) {
        if (static_cast<std::size_t>(slot) < held.size() && held[static_cast<std::size_t>(slot)])
            continue;
        if (size == 2 && m_constantSlots.contains(slot))
            continue;
        const auto at = static_cast<std::uint32_t>(slot * size);
        if (size == 2) {
            SetWord(area, at, static_cast<std::uint16_t>(RampValue16(slot, m_now)));
        } else {
            const auto value = static_cast<std::uint32_t>(RampValue32(slot, m_now));
            SetWord(area, at, static_cast<std::uint16_t>(value >> 16));
            SetWord(area, at + 2, static_cast<std::uint16_t>(value));
        }
    }
}

} // namespace simlogger
