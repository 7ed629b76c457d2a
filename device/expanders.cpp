#include "device/expanders.h"

#include "device/interface_id.h"
#include "device/pins_manager.h"
#include "device/quarn_device.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace {

constexpr std::size_t kTypeWord = 0;
constexpr std::size_t kCanBus = 7880;
constexpr std::size_t kExtendedFlag = 7884;
constexpr std::size_t kIdentifierHigh = 7886;
constexpr std::size_t kIdentifierLow = 7888;
constexpr std::size_t kTemplateId = 7890;
constexpr std::size_t kName = 7894;
constexpr std::size_t kNameEnd = 8030; // the next field; the name never runs past it
constexpr std::size_t kSettingA = 8030;
constexpr std::size_t kSettingB = 8032;

std::uint16_t GetWord(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

void PutWord(std::span<std::uint8_t> bytes, std::size_t offset, std::uint16_t value)
{
    bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

std::span<std::uint8_t> Template(std::span<std::uint8_t> block, int slot)
{
    return block.subspan(kCanMessageTemplatesOffset + kCanMessageTemplateSize * static_cast<std::size_t>(slot),
                         kCanMessageTemplateSize);
}

std::string TemplateName(std::span<const std::uint8_t> message)
{
    const auto* first = reinterpret_cast<const char*>(message.data() + kName);
    const auto* last = reinterpret_cast<const char*>(message.data() + kNameEnd);
    return std::string(first, std::find(first, last, '\0'));
}

std::int64_t TemplateIdentifier(std::span<const std::uint8_t> message)
{
    std::int64_t identifier = GetWord(message, kIdentifierLow);
    if (GetWord(message, kExtendedFlag) != 0)
        identifier += static_cast<std::int64_t>(GetWord(message, kIdentifierHigh)) << 16;
    return identifier;
}

bool IsTemplateOf(std::span<const std::uint8_t> message, const std::string& name, int type, bool (*address)(int))
{
    const std::int64_t identifier = TemplateIdentifier(message);
    return TemplateName(message).find(name) != std::string::npos
        && static_cast<std::int16_t>(GetWord(message, kTypeWord)) == type && identifier <= 0xFFFF
        && address(static_cast<int>(identifier));
}

// The free slot with the highest number, or -1.
int HighestFreeSlot(std::span<std::uint8_t> block)
{
    for (int slot = kCanMessageTemplateCount - 1; slot >= 0; --slot) {
        if (GetWord(Template(block, slot), kTypeWord) == 0)
            return slot;
    }
    return -1;
}

struct MessageRole {
    int Type;
    std::int16_t TemplateId;
    std::string Name;
    std::uint32_t Identifier;
};

// Fills the template of one of the expander's messages, creating it first
// when there is none; false when no slot is free.
bool StoreMessage(std::span<std::uint8_t> block, int slot, const MessageRole& role, std::uint16_t bus)
{
    if (slot < 0) {
        slot = HighestFreeSlot(block);
        if (slot < 0)
            return false;
        std::span<std::uint8_t> created = Template(block, slot);
        PutWord(created, kSettingB, 5);
        PutWord(created, kSettingA, 2200);
        PutWord(created, kTemplateId, static_cast<std::uint16_t>(role.TemplateId));
    }
    std::span<std::uint8_t> message = Template(block, slot);
    PutWord(message, kTypeWord, static_cast<std::uint16_t>(role.Type));
    PutWord(message, kIdentifierLow, static_cast<std::uint16_t>(role.Identifier & 0xFFFF));
    PutWord(message, kIdentifierHigh, static_cast<std::uint16_t>(role.Identifier >> 16));
    PutWord(message, kCanBus, bus);
    const std::size_t room = kNameEnd - kName - 1;
    const std::size_t length = std::min(role.Name.size(), room);
    std::memcpy(message.data() + kName, role.Name.data(), length);
    message[kName + length] = 0;
    return true;
}

} // namespace

bool IsExpanderCanAddress(int address)
{
    return address == 240 || address == 244 || address == 248 || address == 252;
}

bool IsExpanderCanAddressEnd(int address)
{
    return IsExpanderCanAddress(address - 3);
}

CExpander::CExpander(IQuarnDevice* device) : m_device(device), m_pinsManager(InterfaceOf<IPinsManager>(device)) {}

bool CExpander::HasInputs() const
{
    return m_pinsManager && m_pinsManager->HasInputPins();
}

bool CExpander::HasOutputs() const
{
    return m_pinsManager && m_pinsManager->HasOutputPins();
}

bool CExpander::StoreInImage(std::span<std::uint8_t> block) const
{
    if (block.empty())
        return true;
    if (block.size() < kCanMessageTemplatesEnd)
        throw std::invalid_argument("CAN messages block too short for its templates");
    const std::string inputName = GetInputTemplateName();
    const std::string outputName = GetOutputTemplateName();
    int inputSlot = -1;
    int outputSlot = -1;
    for (int slot = 0; slot < kCanMessageTemplateCount; ++slot) {
        const std::span<const std::uint8_t> message = Template(block, slot);
        if (IsTemplateOf(message, inputName, GetInputTemplateType(), &IsExpanderCanAddress))
            inputSlot = slot;
        else if (IsTemplateOf(message, outputName, GetOutputTemplateType(), &IsExpanderCanAddressEnd))
            outputSlot = slot;
        if (inputSlot >= 0 && outputSlot >= 0)
            break;
    }
    const std::uint32_t base = m_device ? m_device->GetBaseAddress() : 0;
    const std::uint16_t bus = m_device ? m_device->GetCanBus() : 0;
    bool stored = true;
    if (HasInputs()) {
        stored = StoreMessage(block, inputSlot, {GetInputTemplateType(), GetInputTemplateId(), inputName, base}, bus)
            && stored;
    } else if (inputSlot >= 0) {
        std::span<std::uint8_t> message = Template(block, inputSlot);
        std::fill(message.begin(), message.end(), std::uint8_t {0});
    }
    if (HasOutputs()) {
        stored = StoreMessage(block, outputSlot, {GetOutputTemplateType(), GetOutputTemplateId(), outputName, base + 3},
                              bus)
            && stored;
    } else if (outputSlot >= 0) {
        std::span<std::uint8_t> message = Template(block, outputSlot);
        std::fill(message.begin(), message.end(), std::uint8_t {0});
    }
    return stored;
}

void CExpanderCollection::AddExpander(IQuarnDevice* device)
{
    if (!device || !device->IsExpanderType() || device->GetBaseAddress() > 0xFFFF
        || !IsExpanderCanAddress(static_cast<int>(device->GetBaseAddress())))
        return;
    if (m_expanders.empty())
        m_expanders.push_back(std::make_unique<CPrimaryExpander>(device));
    else
        m_expanders.push_back(std::make_unique<CSecondaryExpander>(device));
    ++m_count;
}

bool CExpanderCollection::StoreInImage(std::span<std::uint8_t> block) const
{
    bool stored = true;
    for (const auto& expander : m_expanders)
        stored = expander->StoreInImage(block) && stored;
    return stored;
}
