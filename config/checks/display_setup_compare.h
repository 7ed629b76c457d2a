#pragma once

#include <cstddef>

// Equality of the display sections of two configuration images, and of the
// display mode records they hold. Each pointer addresses a whole record or
// section of the size below. Lines and lists past their stored counts, spare
// bytes and channel X words may differ.

constexpr std::size_t kDisplaySectionSize = 17950;
constexpr std::size_t kDisplayModeRecordSize = 5700;
constexpr std::size_t kDisplayTextLineSize = 62;
constexpr std::size_t kDisplayLineListSize = 188;
constexpr std::size_t kDisplayLineGroupBlockSize = 204;

bool DisplayTextLineEquals(const void* a, const void* b);
bool DisplayLineListEquals(const void* a, const void* b);
// Its three line groups are compared whatever its count says.
bool DisplayLineGroupBlockEquals(const void* a, const void* b);
bool DisplayModeRecordEquals(const void* a, const void* b);

bool DisplaySetupEquals(const void* a, const void* b);
bool DisplaySetupDiffers(const void* a, const void* b);
