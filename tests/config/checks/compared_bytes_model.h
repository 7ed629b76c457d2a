#pragma once

// The bytes each section comparison must look at, marked from the layout
// tables of the sections, apart from the code under test. A comparison is
// right when flipping any marked byte makes two records differ and flipping
// any other byte leaves them equal.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace cmpmodel {

using Bytes = std::vector<std::uint8_t>;
using Mask = std::vector<bool>;
using Equals = std::function<bool(const void*, const void*)>;

// Pseudo-random contents, the same for a given seed.
Bytes Noise(std::size_t size, unsigned seed);

void PutWord(Bytes& bytes, std::size_t offset, std::uint16_t value);
std::uint16_t GetWord(const Bytes& bytes, std::size_t offset);
// The text and its NUL; what follows is left as it was.
void PutText(Bytes& bytes, std::size_t offset, const std::string& text);

void Mark(Mask& mask, std::size_t offset, std::size_t length);
// A text field: up to and including the first NUL, at most the field.
void MarkText(Mask& mask, const Bytes& bytes, std::size_t offset, std::size_t fieldSize);

// Each marks the record at `at` in `bytes` as the section tables describe
// it; counts are taken from the bytes and bounded by the capacities.
void MarkComparison(Mask& mask, std::size_t at);
void MarkConditionList(Mask& mask, const Bytes& bytes, std::size_t at, int capacity);
void MarkEngineLogSection(Mask& mask, const Bytes& bytes, std::size_t at);
void MarkDiagLogEntry(Mask& mask, const Bytes& bytes, std::size_t at);
void MarkDiagLogSection(Mask& mask, const Bytes& bytes, std::size_t at);
void MarkPreserveEntry(Mask& mask, const Bytes& bytes, std::size_t at);
void MarkPreserveSection(Mask& mask, const Bytes& bytes, std::size_t at);
void MarkMessageTable(Mask& mask, const Bytes& bytes, std::size_t at);
void MarkSerialPortRecord(Mask& mask, const Bytes& bytes, std::size_t at);
void MarkCanDeviceRecord(Mask& mask, const Bytes& bytes, std::size_t at);
void MarkFirstGenTelemetry(Mask& mask, const Bytes& bytes, std::size_t at);
void MarkCommsListRecord(Mask& mask, const Bytes& bytes, std::size_t at);
void MarkDisplayModeRecord(Mask& mask, const Bytes& bytes, std::size_t at);
void MarkDisplaySection(Mask& mask, const Bytes& bytes, std::size_t at);

// Flips each byte from `first` to `last` (exclusive) of a copy in turn and
// returns the offsets where the comparison's answer, either way round, is
// not what the mask says.
std::vector<std::size_t> MismatchedOffsets(const Bytes& base, const Mask& mask, const Equals& equals,
                                           std::size_t first, std::size_t last);
// The same for the listed offsets only.
std::vector<std::size_t> MismatchedOffsets(const Bytes& base, const Mask& mask, const Equals& equals,
                                           const std::vector<std::size_t>& offsets);

} // namespace cmpmodel
