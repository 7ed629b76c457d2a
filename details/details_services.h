#pragma once

#include <cstdint>

// The details collections behind the seams through which the configuration
// and telemetry code reach them, and the current records' blocks as log
// retrieval writes them into logged-data files.

// Installs the details records and the telemetry's event details; the
// program does it once at start.
void InstallDetailsServices();

// The 4,096-byte blocks of the current event, venue and vehicle; null for a
// kind without a current record. Valid while the records are.
struct LogDetailsBlocks {
    const std::uint8_t* Event = nullptr;
    const std::uint8_t* Venue = nullptr;
    const std::uint8_t* Vehicle = nullptr;
};
LogDetailsBlocks CurrentLogDetailsBlocks();
