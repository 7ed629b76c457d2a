#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

class IQuarnDevice;

// The connections editor's setup template files: one "GEXNET" block that
// holds a device tree, written as the configuration file writes it.

// Assigns the template's tree to device when its root has the device's
// hardware type. False, with the device unchanged, for a short file, another
// tag, a block version of 117 or less, a short body or another hardware
// type; a block length below its 256 header bytes raises EFileFormat, a
// body that does not load the archive's exception.
bool ReadSetupTemplate(std::istream& stream, IQuarnDevice* device);
void WriteSetupTemplate(std::ostream& stream, IQuarnDevice* device);

// Swaps the 16-bit halves of each of the 204 32-bit values of an engine log
// record (816 bytes) as read from the logger, in place.
void SwapWordsInEngineLog(std::uint8_t* record);
inline constexpr std::int32_t kEngineLogRecordValues = 204;
