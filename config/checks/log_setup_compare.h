#pragma once

#include <cstddef>

// Equality of the engine log, diagnostic log and preserved channel sections
// of two configuration images, the device's and the one about to be sent.
// Each pointer addresses a whole section of the size below. Only the fields
// the logs depend on count: entries past a stored count, spare bytes and
// channel X words may differ.

constexpr std::size_t kEngineLogSectionSize = 750;
constexpr std::size_t kDiagLogSectionSize = 1502;
constexpr std::size_t kDiagLogEntrySize = 92;
constexpr std::size_t kPreserveSectionSize = 3802;
constexpr std::size_t kPreserveEntrySize = 100;

// Per log: the input RPM channel; for a log that has one, its conditions and
// its engine hours output channel.
bool EngineLogSetupEquals(const void* a, const void* b);
bool EngineLogSetupDiffers(const void* a, const void* b);

bool DiagLogEntryEquals(const void* a, const void* b);
bool DiagLogSetupEquals(const void* a, const void* b);
bool DiagLogSetupDiffers(const void* a, const void* b);

bool PreserveEntryEquals(const void* a, const void* b);
bool PreserveSetupEquals(const void* a, const void* b);
bool PreserveSetupDiffers(const void* a, const void* b);
