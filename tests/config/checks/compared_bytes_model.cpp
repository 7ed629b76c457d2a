#include "compared_bytes_model.h"

#include <algorithm>
#include <random>

namespace cmpmodel {

namespace {

std::int16_t SignedAt(const Bytes& bytes, std::size_t offset)
{
    return static_cast<std::int16_t>(GetWord(bytes, offset));
}

int Used(int stored, int capacity)
{
    return std::clamp(stored, 0, capacity);
}

void MarkChannel(Mask& mask, std::size_t at)
{
    Mark(mask, at, 2);
}

void MarkMessageField(Mask& mask, std::size_t at)
{
    MarkChannel(mask, at);
    Mark(mask, at + 4, 18);
    MarkChannel(mask, at + 22);
}

void MarkTextLine(Mask& mask, const Bytes& bytes, std::size_t at)
{
    Mark(mask, at, 20);
    Mark(mask, at + 28, 2);
    MarkText(mask, bytes, at + 30, 32);
}

void MarkLineList(Mask& mask, const Bytes& bytes, std::size_t at)
{
    Mark(mask, at + 186, 2);
    for (int i = 0; i < Used(SignedAt(bytes, at + 186), 3); ++i)
        MarkTextLine(mask, bytes, at + 62 * static_cast<std::size_t>(i));
}

} // namespace

Bytes Noise(std::size_t size, unsigned seed)
{
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> byte(1, 255);
    Bytes bytes(size);
    for (std::uint8_t& value : bytes)
        value = static_cast<std::uint8_t>(byte(generator));
    return bytes;
}

void PutWord(Bytes& bytes, std::size_t offset, std::uint16_t value)
{
    bytes.at(offset) = static_cast<std::uint8_t>(value);
    bytes.at(offset + 1) = static_cast<std::uint8_t>(value >> 8);
}

std::uint16_t GetWord(const Bytes& bytes, std::size_t offset)
{
    return static_cast<std::uint16_t>(bytes.at(offset) | (bytes.at(offset + 1) << 8));
}

void PutText(Bytes& bytes, std::size_t offset, const std::string& text)
{
    std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    bytes.at(offset + text.size()) = 0;
}

void Mark(Mask& mask, std::size_t offset, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i)
        mask.at(offset + i) = true;
}

void MarkText(Mask& mask, const Bytes& bytes, std::size_t offset, std::size_t fieldSize)
{
    for (std::size_t i = 0; i < fieldSize; ++i) {
        mask.at(offset + i) = true;
        if (bytes.at(offset + i) == 0)
            return;
    }
}

void MarkComparison(Mask& mask, std::size_t at)
{
    MarkChannel(mask, at);
    MarkChannel(mask, at + 4);
    Mark(mask, at + 8, 16);
}

void MarkConditionList(Mask& mask, const Bytes& bytes, std::size_t at, int capacity)
{
    const std::size_t count = at + 28 * static_cast<std::size_t>(capacity);
    Mark(mask, count, 2);
    for (int i = 0; i < Used(SignedAt(bytes, count), capacity); ++i)
        MarkComparison(mask, at + 28 * static_cast<std::size_t>(i));
}

void MarkEngineLogSection(Mask& mask, const Bytes& bytes, std::size_t at)
{
    for (std::size_t i = 0; i < 4; ++i) {
        MarkChannel(mask, at + 698 + 4 * i);
        if (SignedAt(bytes, at + 698 + 4 * i) == 0)
            continue;
        MarkConditionList(mask, bytes, at + 174 * i, 6);
        MarkChannel(mask, at + 714 + 4 * i);
    }
}

void MarkDiagLogEntry(Mask& mask, const Bytes& bytes, std::size_t at)
{
    MarkConditionList(mask, bytes, at, 3);
    Mark(mask, at + 86, 2);
}

void MarkDiagLogSection(Mask& mask, const Bytes& bytes, std::size_t at)
{
    Mark(mask, at + 1472, 2);
    for (int i = 0; i < Used(SignedAt(bytes, at + 1472), 16); ++i)
        MarkDiagLogEntry(mask, bytes, at + 92 * static_cast<std::size_t>(i));
    MarkChannel(mask, at + 1474);
    MarkChannel(mask, at + 1478);
}

void MarkPreserveEntry(Mask& mask, const Bytes& bytes, std::size_t at)
{
    MarkConditionList(mask, bytes, at, 3);
    MarkChannel(mask, at + 86);
    Mark(mask, at + 90, 2);
}

void MarkPreserveSection(Mask& mask, const Bytes& bytes, std::size_t at)
{
    Mark(mask, at + 3600, 2);
    for (int i = 0; i < Used(SignedAt(bytes, at + 3600), 36); ++i)
        MarkPreserveEntry(mask, bytes, at + 100 * static_cast<std::size_t>(i));
}

void MarkMessageTable(Mask& mask, const Bytes& bytes, std::size_t at)
{
    Mark(mask, at + 7680, 6);
    if (GetWord(bytes, at + 7684) == 0) {
        Mark(mask, at + 7686, 2);
        for (int i = 0; i < Used(SignedAt(bytes, at + 7686), 256); ++i)
            MarkMessageField(mask, at + 30 * static_cast<std::size_t>(i));
        return;
    }
    for (std::size_t g = 0; g < 16; ++g) {
        Mark(mask, at + 7686 + 2 * g, 2);
        Mark(mask, at + 7718 + 10 * g, 6);
        for (int j = 0; j < Used(SignedAt(bytes, at + 7686 + 2 * g), 16); ++j)
            MarkMessageField(mask, at + 30 * (g * 16 + static_cast<std::size_t>(j)));
    }
}

void MarkSerialPortRecord(Mask& mask, const Bytes& bytes, std::size_t at)
{
    Mark(mask, at, 2);
    MarkMessageTable(mask, bytes, at + 2);
    Mark(mask, at + 7884, 12);
    MarkChannel(mask, at + 7900);
    MarkChannel(mask, at + 7904);
    MarkText(mask, bytes, at + 7908, 128);
    Mark(mask, at + 8036, 4);
}

void MarkCanDeviceRecord(Mask& mask, const Bytes& bytes, std::size_t at)
{
    Mark(mask, at, 2);
    MarkMessageTable(mask, bytes, at + 2);
    Mark(mask, at + 7884, 6);
    MarkChannel(mask, at + 7890);
    MarkText(mask, bytes, at + 7894, 128);
    if (SignedAt(bytes, at) == 5)
        Mark(mask, at + 8022, 2);
    Mark(mask, at + 8026, 10);
    Mark(mask, at + 8036, 4);
}

void MarkFirstGenTelemetry(Mask& mask, const Bytes& bytes, std::size_t at)
{
    Mark(mask, at + 512, 2);
    Mark(mask, at + 1026, 2);
    for (int i = 0; i < Used(SignedAt(bytes, at + 512), 128); ++i)
        MarkChannel(mask, at + 4 * static_cast<std::size_t>(i));
    for (int i = 0; i < Used(SignedAt(bytes, at + 1026), 128); ++i)
        MarkChannel(mask, at + 514 + 4 * static_cast<std::size_t>(i));
    Mark(mask, at + 1028, 4);
    MarkText(mask, bytes, at + 1032, 80);
    Mark(mask, at + 1112, 6);
    Mark(mask, at + 1120, 2);
}

void MarkCommsListRecord(Mask& mask, const Bytes& bytes, std::size_t at)
{
    Mark(mask, at + 80, 2);
    for (int i = 0; i < Used(GetWord(bytes, at + 80), 20); ++i) {
        Mark(mask, at + 2 * static_cast<std::size_t>(i), 2);
        Mark(mask, at + 40 + 2 * static_cast<std::size_t>(i), 2);
    }
}

void MarkDisplayModeRecord(Mask& mask, const Bytes& bytes, std::size_t at)
{
    Mark(mask, at, 20);
    Mark(mask, at + 28, 2);
    const std::size_t scale = at + 56;
    MarkChannel(mask, scale);
    Mark(mask, scale + 4, 28);
    Mark(mask, scale + 32, 6);
    MarkChannel(mask, scale + 38);
    Mark(mask, scale + 42, 6);
    const std::size_t page = at + 134;
    Mark(mask, page + 3840, 2);
    for (int i = 0; i < Used(SignedAt(bytes, page + 3840), 20); ++i)
        MarkLineList(mask, bytes, page + 192 * static_cast<std::size_t>(i));
    Mark(mask, page + 3842, 2);
    Mark(mask, page + 4660, 2);
    for (int i = 0; i < Used(SignedAt(bytes, page + 4660), 4); ++i) {
        const std::size_t record = page + 3844 + 204 * static_cast<std::size_t>(i);
        MarkLineList(mask, bytes, record);
        Mark(mask, record + 192, 4);
        MarkChannel(mask, record + 196);
    }
    for (std::size_t k = 0; k < 3; ++k) {
        const std::size_t block = at + 4804 + 204 * k;
        Mark(mask, block + 198, 2);
        for (std::size_t j = 0; j < 3; ++j) {
            Mark(mask, block + 66 * j, 20);
            Mark(mask, block + 66 * j + 28, 8);
            MarkChannel(mask, block + 66 * j + 36);
        }
    }
    Mark(mask, at + 5416, 2);
}

void MarkDisplaySection(Mask& mask, const Bytes& bytes, std::size_t at)
{
    for (std::size_t i = 0; i < 4; ++i)
        MarkChannel(mask, at + 4 * i);
    for (std::size_t i = 0; i < 3; ++i)
        MarkDisplayModeRecord(mask, bytes, at + 56 + 5700 * i);
    Mark(mask, at + 17156, 8);
    for (std::size_t i = 0; i < 4; ++i)
        MarkConditionList(mask, bytes, at + 17364 + 114 * i, 4);
    MarkChannel(mask, at + 17840);
}

std::vector<std::size_t> MismatchedOffsets(const Bytes& base, const Mask& mask, const Equals& equals,
                                           const std::vector<std::size_t>& offsets)
{
    std::vector<std::size_t> mismatched;
    Bytes changed = base;
    for (std::size_t i : offsets) {
        changed[i] = static_cast<std::uint8_t>(base[i] ^ 0x5A);
        const bool expectEqual = !mask[i];
        if (equals(base.data(), changed.data()) != expectEqual || equals(changed.data(), base.data()) != expectEqual)
            mismatched.push_back(i);
        changed[i] = base[i];
    }
    return mismatched;
}

std::vector<std::size_t> MismatchedOffsets(const Bytes& base, const Mask& mask, const Equals& equals,
                                           std::size_t first, std::size_t last)
{
    std::vector<std::size_t> offsets;
    for (std::size_t i = first; i < last; ++i)
        offsets.push_back(i);
    return MismatchedOffsets(base, mask, equals, offsets);
}

} // namespace cmpmodel
