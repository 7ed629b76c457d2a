#pragma once

#include "channels/chanx.h"

#include <cstdint>

// A bounded window on the binary configuration image (or one area of it)
// through which the tree builders read their settings. Every offset, record
// index and count is checked against the window: what does not fit reads as
// "no channel" / 0, and no pointer outside the window is ever handed out.
// The only write it allows is the X word of a channel record inside it.
class CTreeImageView {
public:
    // No area: what a settings getter yields without an image.
    CTreeImageView() = default;
    // The size bytes at data; a null data or a negative size gives no area.
    CTreeImageView(std::uint8_t* data, std::int64_t size);

    bool IsValid() const { return m_data != nullptr; }
    explicit operator bool() const { return IsValid(); }
    std::uint8_t* Data() const { return m_data; }
    std::int64_t Size() const { return m_size; }

    // Whether bytes bytes from offset lie inside; false for negative values.
    bool Fits(std::int64_t offset, std::int64_t bytes) const;
    // The sub-area [offset, offset + bytes); no area when it does not fit.
    CTreeImageView Area(std::int64_t offset, std::int64_t bytes) const;
    // Record index of count records of recordBytes from offset; no area when
    // the index is not below count or the record does not fit.
    CTreeImageView Record(std::int64_t offset, std::int64_t recordBytes, std::int64_t index,
                          std::int64_t count) const;

    // The channel record at offset; null when its 4 bytes do not fit.
    CHANX* Chanx(std::int64_t offset) const;
    // The channel id at offset; 0 when the record does not fit.
    std::int16_t ChannelId(std::int64_t offset) const;
    // A channel field names a channel when its id, signed, is above 0.
    bool IsChannelSet(std::int64_t offset) const { return ChannelId(offset) > 0; }
    // Little-endian int16 at offset; 0 when it does not fit.
    std::int16_t Int16(std::int64_t offset) const;

    // Whether the bytes bytes at p lie inside the window.
    bool Contains(const void* p, std::int64_t bytes) const;
    // Whether any of the bytes bytes at p lie inside the window.
    bool Overlaps(const void* p, std::int64_t bytes) const;
    // Writes the X word of a channel record inside the window; false, with
    // nothing written, for a record not wholly inside.
    bool WriteChanxX(CHANX* record, std::uint16_t x) const;

private:
    std::uint8_t* m_data = nullptr;
    std::int64_t m_size = 0;
};

// Channel record fields read byte-wise, so records at any alignment of the
// image are read safely.
std::int16_t ReadChanxId(const CHANX* record);
std::uint16_t ReadChanxX(const CHANX* record);
void WriteChanxXWord(CHANX* record, std::uint16_t x);
