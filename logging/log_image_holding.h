#pragma once

#include "logging/log_image.h"

#include <array>
#include <cstdint>
#include <string>

// What of a log image's sector records is the image's own. Its own logging
// status says which records its read-out wrote, in which order: each of
// them the sector of its place, no more frames than were asked for it, and
// the undelivered rest of its sector filled as the read-out fills it, and
// none numbered by the logger after the one before it (newest first). The
// leading records that are so are the image's; a zero-filled tail, the
// records of another image and anything after the first record that is not
// its own are not. An image whose status the read-out would not walk (as
// the USB import makes them) is held to what it can be: normal records
// before fastest-lap ones, each kind's sectors and numbers never rising,
// and the fill; anything there that is not its own makes it partial.
struct LogImageHolding {
    // The leading records that are the image's own, and their frames by kind.
    std::uint32_t records = 0;
    std::array<std::uint32_t, log_image::kKindCount> frameTotals {};
    // The records its status says it is to hold.
    std::uint64_t expected = 0;
    // It holds all its status says it is to hold.
    bool whole = true;
};

// Reads the records of an image that ReadLogImage loaded into contents (the
// configuration it holds gives their frames). An image without logged data
// or without a configuration is judged by what the reader found. Failures
// raise EFileRead.
LogImageHolding JudgeLogImageHolding(const std::string& path, const LogImageContents& contents,
                                     std::uint32_t sectorSize);
