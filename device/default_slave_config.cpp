#include "device/default_slave_config.h"

#include "foundation/crc.h"
#include "foundation/device_family.h"
#include "platform/ansi_text.h"

#include <QGuiApplication>

#include <algorithm>

namespace {

constexpr std::size_t kNameOffset = 20;
constexpr std::size_t kDescriptionOffset = 276;
constexpr std::size_t kTextFieldSize = 256;
constexpr std::size_t kSerialStoredFlag = 2278;
constexpr std::size_t kSerialHigh = 2280;
constexpr std::size_t kSerialLow = 2282;
constexpr std::size_t kFamilyIndex = 2284;
constexpr std::size_t kSlaveFlag = 2286;
constexpr std::size_t kVersionWord = 4;

// CAN template
constexpr std::size_t kDeviceKind = 0;
constexpr std::size_t kMessageFields = 2;
constexpr std::size_t kTableWord1 = 7682;
constexpr std::size_t kTableWord2 = 7684;
constexpr std::size_t kGroupingWord = 7686;
constexpr std::size_t kGroupCounts = 7688;
constexpr std::size_t kGroupHeaders = 7720;
constexpr std::size_t kGroupHeaderSize = 10;
constexpr std::size_t kExtendedIds = 7884;
constexpr std::size_t kBaseAddress = 7888;
constexpr std::size_t kTemplateName = 7894;
constexpr std::size_t kTemplateNameSize = 128;
constexpr std::size_t kWord8030 = 8030;
constexpr std::size_t kWord8032 = 8032;
constexpr std::size_t kReceiveFlag = 8034;
constexpr int kFieldsPerGroup = 16;
constexpr int kAuxGroups = 4;

constexpr int kDutyBase = 800;
constexpr int kFrequencyBase = 2053;
constexpr int kAuxOutputs = 8;
constexpr std::int16_t kDutyFrequencyMode = 5;

void PutWord(std::span<std::uint8_t> bytes, std::size_t offset, std::uint16_t value)
{
    bytes[offset] = static_cast<std::uint8_t>(value);
    bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

void PutSigned(std::span<std::uint8_t> bytes, std::size_t offset, std::int16_t value)
{
    PutWord(bytes, offset, static_cast<std::uint16_t>(value));
}

// NUL-padded to the field; a text that fills it keeps no terminator.
void PutText(std::span<std::uint8_t> bytes, std::size_t offset, std::size_t fieldSize, const std::string& text)
{
    const std::size_t length = std::min(text.size(), fieldSize);
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), fieldSize, 0);
    std::copy_n(text.begin(), length, bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

struct TemplateSettings {
    std::int16_t Kind;
    const char* Name;
    std::uint16_t BaseAddress;
    std::uint16_t Grouping;
    std::uint16_t Word8030;
    std::uint16_t Word8032;
    std::uint16_t Receive;
};

void SetTemplate(std::span<std::uint8_t, kCanTemplateSize> canTemplate, const TemplateSettings& settings)
{
    PutSigned(canTemplate, kDeviceKind, settings.Kind);
    PutWord(canTemplate, kExtendedIds, 0);
    PutWord(canTemplate, kBaseAddress, settings.BaseAddress);
    PutText(canTemplate, kTemplateName, kTemplateNameSize, settings.Name);
    PutWord(canTemplate, kTableWord1, 0);
    PutWord(canTemplate, kTableWord2, 0);
    PutWord(canTemplate, kGroupingWord, settings.Grouping);
    PutWord(canTemplate, kWord8030, settings.Word8030);
    PutWord(canTemplate, kWord8032, settings.Word8032);
    PutWord(canTemplate, kReceiveFlag, settings.Receive);
}

std::span<std::uint8_t, kCanTemplateSize> TemplateAt(std::span<std::uint8_t> image, const DefaultSlaveFamily& family,
                                                     int slot)
{
    return image.subspan(family.FirstCanTemplate + kCanTemplateSize * static_cast<std::size_t>(slot))
        .first<kCanTemplateSize>();
}

// Each group carries two outputs: a duty and a frequency field for each.
void FillAuxOutputGroup(std::span<std::uint8_t, kCanTemplateSize> canTemplate, int group,
                        std::vector<std::int16_t>& channels)
{
    struct Field {
        int ChannelBase;
        int OutputInGroup;
        std::uint16_t Word4, Word6, Word10, Word12;
    };
    static constexpr Field kFields[] {
        {kDutyBase, 0, 1, 1, 1000, 255},
        {kFrequencyBase, 0, 2, 2, 10, 1},
        {kDutyBase, 1, 5, 1, 1000, 255},
        {kFrequencyBase, 1, 6, 2, 10, 1},
    };
    SetGroupHeader(canTemplate, group, static_cast<std::uint16_t>(group * 256));
    for (std::size_t k = 0; k < std::size(kFields); ++k) {
        const Field& field = kFields[k];
        const auto channel = static_cast<std::int16_t>(field.ChannelBase + 2 * group + field.OutputInGroup);
        const auto index = static_cast<std::int16_t>(AllocChannelIndex(channels, channel));
        const std::size_t offset
            = kMessageFields + kCanMessageFieldSize * (static_cast<std::size_t>(group) * kFieldsPerGroup + k);
        SetMessageField(std::span<std::uint8_t>(canTemplate).subspan(offset).first<kCanMessageFieldSize>(), channel,
                        index, field.Word4, field.Word6, field.Word10, field.Word12);
    }
}

std::string ApplicationTitle()
{
    return UnicodeToAnsi(QGuiApplication::applicationDisplayName());
}

} // namespace

int AllocChannelIndex(std::vector<std::int16_t>& channels, std::int16_t channel)
{
    const auto found = std::find(channels.begin(), channels.end(), channel);
    if (found != channels.end())
        return static_cast<int>(found - channels.begin()) + 1;
    if (channels.size() >= kMaxSlaveChannelIndex)
        return static_cast<int>(kMaxSlaveChannelIndex);
    channels.push_back(channel);
    return static_cast<int>(channels.size());
}

void SetGroupHeader(std::span<std::uint8_t, kCanTemplateSize> canTemplate, int group, std::uint16_t identifier)
{
    const auto g = static_cast<std::size_t>(group);
    PutWord(canTemplate, kGroupCounts + 2 * g, 4);
    const std::size_t header = kGroupHeaders + kGroupHeaderSize * g;
    PutWord(canTemplate, header, 0);
    PutWord(canTemplate, header + 2, identifier);
    PutWord(canTemplate, header + 4, 0xFF00);
}

void SetMessageField(std::span<std::uint8_t, kCanMessageFieldSize> field, std::int16_t channel,
                     std::int16_t channelIndex, std::uint16_t word4, std::uint16_t word6, std::uint16_t word10,
                     std::uint16_t word12)
{
    PutSigned(field, 0, channel);
    PutSigned(field, 2, channelIndex);
    PutWord(field, 4, word4);
    PutWord(field, 6, word6);
    PutWord(field, 8, 0xFFFF);
    PutWord(field, 10, word10);
    PutWord(field, 12, word12);
    PutWord(field, 14, 0);
    PutWord(field, 16, 0);
    PutWord(field, 18, 1);
}

void SetDutyFrequencyOutput(std::span<std::uint8_t, kOutputRecordSize> record, std::int16_t dutyChannel,
                            std::int16_t frequencyChannel, std::vector<std::int16_t>& channels)
{
    PutSigned(record, 0, dutyChannel);
    PutSigned(record, 2, static_cast<std::int16_t>(AllocChannelIndex(channels, dutyChannel)));
    PutWord(record, 4, 1000);
    PutSigned(record, 10, frequencyChannel);
    PutSigned(record, 12, static_cast<std::int16_t>(AllocChannelIndex(channels, frequencyChannel)));
    PutWord(record, 14, 10000);
    PutSigned(record, 20, kDutyFrequencyMode);
    PutWord(record, 22, 1);
}

bool FillDefaultSlaveConfig(const DefaultSlaveFamily& family, std::span<std::uint8_t> image,
                            const std::string& applicationTitle)
{
    if (image.size() < family.ImageSize)
        return false;
    PutText(image, kNameOffset, kTextFieldSize, "[KVR IO Slave]");
    PutText(image, kDescriptionOffset, kTextFieldSize, "Configuration auto-generated by " + applicationTitle);

    int slot = 0;
    if (family.GexnetTemplate)
        SetTemplate(TemplateAt(image, family, slot++), {19, "[KVR GEXNET]", 0, 0, 0, 5, 0});
    SetTemplate(TemplateAt(image, family, slot), {17, "[KVR Sync]", 0, 0, 2200, 0, 0});
    SetTemplate(TemplateAt(image, family, slot + 1), {16, "[KVR Display Slave]", 232, 0, 2200, 0, 0});
    const auto auxOutputs = TemplateAt(image, family, slot + 2);
    SetTemplate(auxOutputs, {7, "[KVR Aux outs Slave]", 272, 1, 2200, 0, 1});

    std::vector<std::int16_t> channels;
    for (int g = 0; g < kAuxGroups; ++g)
        FillAuxOutputGroup(auxOutputs, g, channels);
    for (int r = 0; r < kAuxOutputs; ++r) {
        const auto record
            = image.subspan(family.OutputArea + kOutputRecordSize * static_cast<std::size_t>(r)).first<kOutputRecordSize>();
        SetDutyFrequencyOutput(record, static_cast<std::int16_t>(kDutyBase + r),
                               static_cast<std::int16_t>(kFrequencyBase + r), channels);
    }
    return true;
}

bool MakeDefaultSlaveConfig(const DefaultSlaveFamily& family, std::uint32_t serialNumber,
                            std::vector<std::uint8_t>* image)
{
    if (!image)
        return false;
    image->clear();
    std::vector<std::uint8_t> bytes(family.ImageSize, 0);
    FillDefaultSlaveConfig(family, bytes, ApplicationTitle());
    PutWord(bytes, kSerialStoredFlag, 1);
    PutWord(bytes, kSerialHigh, static_cast<std::uint16_t>(serialNumber >> 16));
    PutWord(bytes, kSerialLow, static_cast<std::uint16_t>(serialNumber & 0xFFFF));
    PutWord(bytes, kSlaveFlag, 1);
    const DeviceFamilyInfo* info = GetDeviceFamilyInfo(family.FamilyIndex);
    PutWord(bytes, kVersionWord, static_cast<std::uint16_t>(info ? info->ConfigVersion * 10 : 0));
    PutSigned(bytes, kFamilyIndex, family.FamilyIndex);
    // Last: the CRC covers every other field.
    const std::uint32_t crc = CalcCrc32(bytes.data() + 4, static_cast<int>(bytes.size() - 4));
    for (std::size_t i = 0; i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(crc >> (8 * i));
    *image = std::move(bytes);
    return true;
}
