#pragma once

#include "config/telemetry/w5_layout.h"
#include "config/tree/function_sections.h"

#include <cstddef>

// Equality of the communications sections of two configuration images, and
// of the records they are made of. Each pointer addresses a whole record or
// section of the size below. Spare bytes, channel X words and message fields
// past the stored counts may differ; so may the first-generation telemetry
// transmit delay.

constexpr std::size_t kCommsComparedSize = 556556;
constexpr auto kSerialPortRecordSize = static_cast<std::size_t>(function_sections::kSerialTemplateBytes);
constexpr auto kCanDeviceRecordSize = static_cast<std::size_t>(function_sections::kCanTemplateBytes);
constexpr std::size_t kMessageTableSize = 7878;
constexpr std::size_t kMessageFieldSize = 30;
constexpr std::size_t kFirstGenTelemetrySize = w5_layout::kFirstGenSize;
constexpr std::size_t kCommsListRecordSize = 122;

bool MessageFieldEquals(const void* a, const void* b);
// Flat or grouped as the first table's grouping word says; the grouping
// words themselves must agree.
bool MessageTableEquals(const void* a, const void* b);
bool SerialPortRecordEquals(const void* a, const void* b);
bool CanDeviceRecordEquals(const void* a, const void* b);
bool FirstGenTelemetryEquals(const void* a, const void* b);
bool CommsListRecordEquals(const void* a, const void* b);

bool CommsSetupEquals(const void* a, const void* b);
bool CommsSetupDiffers(const void* a, const void* b);
