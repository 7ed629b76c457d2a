#include "shiftlights/shift_light_records.h"

#include <algorithm>

namespace {

// Little-endian cursor over a record's bytes; the caller sizes the buffer.
class RecordReader {
public:
    explicit RecordReader(const std::uint8_t* bytes) : m_at(bytes) {}

    std::uint16_t U16()
    {
        const auto value = static_cast<std::uint16_t>(m_at[0] | (m_at[1] << 8));
        m_at += 2;
        return value;
    }
    std::int16_t I16() { return static_cast<std::int16_t>(U16()); }
    std::uint32_t U32()
    {
        const std::uint32_t low = U16();
        return low | (static_cast<std::uint32_t>(U16()) << 16);
    }
    template <std::size_t N> void Bytes(std::array<std::uint8_t, N>& out)
    {
        std::copy_n(m_at, N, out.begin());
        m_at += N;
    }

private:
    const std::uint8_t* m_at;
};

class RecordWriter {
public:
    explicit RecordWriter(std::uint8_t* bytes) : m_at(bytes) {}

    void U16(std::uint16_t value)
    {
        m_at[0] = static_cast<std::uint8_t>(value);
        m_at[1] = static_cast<std::uint8_t>(value >> 8);
        m_at += 2;
    }
    void I16(std::int16_t value) { U16(static_cast<std::uint16_t>(value)); }
    void U32(std::uint32_t value)
    {
        U16(static_cast<std::uint16_t>(value));
        U16(static_cast<std::uint16_t>(value >> 16));
    }
    template <std::size_t N> void Bytes(const std::array<std::uint8_t, N>& in)
    {
        m_at = std::copy(in.begin(), in.end(), m_at);
    }

private:
    std::uint8_t* m_at;
};

void ReadChanx(RecordReader& in, SHIFT_LIGHT_CHANX& chanx)
{
    chanx.Id = in.I16();
    chanx.X = in.U16();
}

void WriteChanx(RecordWriter& out, const SHIFT_LIGHT_CHANX& chanx)
{
    out.I16(chanx.Id);
    out.U16(chanx.X);
}

void ReadPattern(RecordReader& in, YRK_PATTERN& p)
{
    p.EnableChannel = in.I16();
    p.Enabled = in.I16();
    p.Colour1 = in.U32();
    p.ColourOff = in.U32();
    p.Colour2 = in.U32();
    p.TrueLights = in.U16();
    p.FalseLights = in.U16();
    p.Pattern1 = in.U16();
    p.Pattern2 = in.U16();
    p.Period1 = in.U16();
    p.Period2 = in.U16();
    p.Exclusive = in.I16();
    p.BitMask = in.U16();
}

void WritePattern(RecordWriter& out, const YRK_PATTERN& p)
{
    out.I16(p.EnableChannel);
    out.I16(p.Enabled);
    out.U32(p.Colour1);
    out.U32(p.ColourOff);
    out.U32(p.Colour2);
    out.U16(p.TrueLights);
    out.U16(p.FalseLights);
    out.U16(p.Pattern1);
    out.U16(p.Pattern2);
    out.U16(p.Period1);
    out.U16(p.Period2);
    out.I16(p.Exclusive);
    out.U16(p.BitMask);
}

std::uint32_t SwappedHalves(std::uint32_t colour)
{
    return (colour << 16) | (colour >> 16);
}

template <class Convert> void ForEachMask(SHIFT_LIGHT_MODULE& module, Convert convert)
{
    for (YRK_PATTERN& p : module.Patterns) {
        for (std::uint16_t* mask : {&p.TrueLights, &p.FalseLights, &p.Pattern1, &p.Pattern2})
            convert(*mask);
    }
}

} // namespace

SHIFT_LIGHT_MODULES ReadShiftLightModules(const std::uint8_t* bytes)
{
    RecordReader in(bytes);
    SHIFT_LIGHT_MODULES record;
    record.ModuleCount = in.I16();
    record.Reserved = in.I16();
    for (SHIFT_LIGHT_MODULE& m : record.Modules) {
        ReadChanx(in, m.BrightnessChannel);
        ReadChanx(in, m.ActivePatternsChannel);
        for (YRK_PATTERN& p : m.Patterns)
            ReadPattern(in, p);
        m.CanId = in.I16();
        m.CanBus = in.I16();
        m.ModuleType = in.I16();
        m.BrightnessMode = in.I16();
        m.Brightness = in.I16();
        m.BrightnessLow = in.I16();
        m.Reserved = in.I16();
        in.Bytes(m.ReservedTail);
    }
    return record;
}

void WriteShiftLightModules(const SHIFT_LIGHT_MODULES& record, std::uint8_t* bytes)
{
    RecordWriter out(bytes);
    out.I16(record.ModuleCount);
    out.I16(record.Reserved);
    for (const SHIFT_LIGHT_MODULE& m : record.Modules) {
        WriteChanx(out, m.BrightnessChannel);
        WriteChanx(out, m.ActivePatternsChannel);
        for (const YRK_PATTERN& p : m.Patterns)
            WritePattern(out, p);
        out.I16(m.CanId);
        out.I16(m.CanBus);
        out.I16(m.ModuleType);
        out.I16(m.BrightnessMode);
        out.I16(m.Brightness);
        out.I16(m.BrightnessLow);
        out.I16(m.Reserved);
        out.Bytes(m.ReservedTail);
    }
}

SHIFT_LIGHT_MODULES LoadShiftLightModules(const std::uint8_t* bytes)
{
    SHIFT_LIGHT_MODULES record = ReadShiftLightModules(bytes);
    SwapColourHalves(record);
    for (SHIFT_LIGHT_MODULE& m : record.Modules)
        ModuleMasksFromImage(m);
    return record;
}

void SaveShiftLightModules(const SHIFT_LIGHT_MODULES& working, std::uint8_t* bytes)
{
    SHIFT_LIGHT_MODULES record = working;
    for (SHIFT_LIGHT_MODULE& m : record.Modules)
        ModuleMasksToImage(m);
    SwapColourHalves(record);
    WriteShiftLightModules(record, bytes);
}

unsigned LightCountForType(std::int16_t type)
{
    return type == kModuleTypeF6xx || type == kModuleTypeBuiltIn ? 10 : 8;
}

bool ModuleHasPatterns(const SHIFT_LIGHT_MODULE& module)
{
    return std::any_of(module.Patterns.begin(), module.Patterns.end(),
                       [](const YRK_PATTERN& p) { return p.EnableChannel > 0; });
}

void SwapColourHalves(SHIFT_LIGHT_MODULES& record)
{
    for (SHIFT_LIGHT_MODULE& m : record.Modules) {
        for (YRK_PATTERN& p : m.Patterns) {
            p.Colour1 = SwappedHalves(p.Colour1);
            p.ColourOff = SwappedHalves(p.ColourOff);
            p.Colour2 = SwappedHalves(p.Colour2);
        }
    }
}

// Device order: image bits 0-7 are lights 2-9, bit 8 light 1, bit 9 light 10.
std::uint16_t LightMaskFromImage(std::uint16_t mask)
{
    return static_cast<std::uint16_t>(((mask & 0x00FF) << 1) | ((mask >> 8) & 0x0001) | (mask & 0x0200));
}

std::uint16_t LightMaskToImage(std::uint16_t mask)
{
    return static_cast<std::uint16_t>(((mask >> 1) & 0x00FF) | ((mask & 0x0001) << 8) | (mask & 0x0200));
}

void ModuleMasksFromImage(SHIFT_LIGHT_MODULE& module)
{
    if (LightCountForType(module.ModuleType) > 8)
        ForEachMask(module, [](std::uint16_t& mask) { mask = LightMaskFromImage(mask); });
}

void ModuleMasksToImage(SHIFT_LIGHT_MODULE& module)
{
    if (LightCountForType(module.ModuleType) > 8)
        ForEachMask(module, [](std::uint16_t& mask) { mask = LightMaskToImage(mask); });
}

void RecentreLightMask(std::uint16_t& mask, unsigned fromCount, unsigned toCount)
{
    const int shift = (static_cast<int>(toCount) - static_cast<int>(fromCount)) / 2;
    std::uint32_t moved = mask;
    moved = shift >= 0 ? moved << shift : moved >> -shift;
    const std::uint32_t keep = toCount >= 32 ? 0xFFFFFFFFu : (1u << toCount) - 1;
    mask = static_cast<std::uint16_t>(moved & keep);
}

void RecentreModuleMasks(SHIFT_LIGHT_MODULE& module, std::int16_t fromType, std::int16_t toType)
{
    const unsigned from = LightCountForType(fromType);
    const unsigned to = LightCountForType(toType);
    if (fromType == kModuleTypeNone || from == to)
        return;
    ForEachMask(module, [from, to](std::uint16_t& mask) { RecentreLightMask(mask, from, to); });
}

namespace {

YRK_PATTERN Preset(std::uint32_t colour, std::uint16_t lights)
{
    YRK_PATTERN p;
    p.Enabled = 1;
    p.Colour1 = colour;
    p.ColourOff = 0xFFFF0000;
    p.Colour2 = 0xFF010101;
    p.TrueLights = lights;
    p.BitMask = 0xFFFF;
    return p;
}

} // namespace

const std::array<YRK_PATTERN, 4> YRK_PRESET_PATTERNS = {
    Preset(0xFFFF0000, 0x81),
    Preset(0xFFFF0000, 0x18),
    Preset(0xFF0000FF, 0x24),
    Preset(0xFF00FF00, 0x42),
};

void CopyPresetPattern(SHIFT_LIGHT_MODULE& module, unsigned index, std::int16_t channel)
{
    if (index >= YRK_PRESET_PATTERNS.size())
        return;
    module.Patterns[index] = YRK_PRESET_PATTERNS[index];
    module.Patterns[index].EnableChannel = channel;
}

void InsertPresetPatterns(SHIFT_LIGHT_MODULE& module)
{
    for (unsigned k = 0; k < YRK_PRESET_PATTERNS.size(); ++k)
        CopyPresetPattern(module, k, kPresetPatternChannels[k]);
}

SHIFT_LIGHTS ReadShiftLights(const std::uint8_t* bytes)
{
    RecordReader in(bytes);
    SHIFT_LIGHTS record;
    ReadChanx(in, record.RpmChannel);
    record.Filter = in.I16();
    record.Hysteresis = in.I16();
    ReadChanx(in, record.GearChannel);
    ReadChanx(in, record.UpShiftRpmChannel);
    for (SHIFT_LIGHT_CHANX& light : record.UpShiftLightChannels)
        ReadChanx(in, light);
    record.Reserved = in.I16();
    record.UpShiftMethod = in.I16();
    for (auto& gear : record.UpShiftRpm) {
        for (std::int16_t& rpm : gear)
            rpm = in.I16();
    }
    in.Bytes(record.ReservedMiddle);
    ReadChanx(in, record.DownShiftRpmChannel);
    ReadChanx(in, record.DownShiftLightChannel);
    record.DownShiftMethod = in.I16();
    for (std::int16_t& rpm : record.DownShiftRpm)
        rpm = in.I16();
    in.Bytes(record.ReservedTail);
    return record;
}

void WriteShiftLights(const SHIFT_LIGHTS& record, std::uint8_t* bytes)
{
    RecordWriter out(bytes);
    WriteChanx(out, record.RpmChannel);
    out.I16(record.Filter);
    out.I16(record.Hysteresis);
    WriteChanx(out, record.GearChannel);
    WriteChanx(out, record.UpShiftRpmChannel);
    for (const SHIFT_LIGHT_CHANX& light : record.UpShiftLightChannels)
        WriteChanx(out, light);
    out.I16(record.Reserved);
    out.I16(record.UpShiftMethod);
    for (const auto& gear : record.UpShiftRpm) {
        for (const std::int16_t rpm : gear)
            out.I16(rpm);
    }
    out.Bytes(record.ReservedMiddle);
    WriteChanx(out, record.DownShiftRpmChannel);
    WriteChanx(out, record.DownShiftLightChannel);
    out.I16(record.DownShiftMethod);
    for (const std::int16_t rpm : record.DownShiftRpm)
        out.I16(rpm);
    out.Bytes(record.ReservedTail);
}
