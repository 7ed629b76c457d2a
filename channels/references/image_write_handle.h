#pragma once

#include "channels/references/image_word.h"
#include "channels/references/image_writes.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

// The writable bytes of a configuration image, the one way to write it.
// While a handle lives the image counts as held, so every lookup of its
// references compares the image; its end counts one write, so the first
// lookup after it compares too. Keep it over every write through its bytes.
class CImageWriteHandle {
public:
    // No image.
    CImageWriteHandle() = default;
    // writes may be null: an image whose references nobody watches.
    CImageWriteHandle(CImageWrites* writes, std::span<std::uint8_t> bytes) : m_writes(writes), m_bytes(bytes)
    {
        if (m_writes)
            ++m_writes->holders;
    }
    ~CImageWriteHandle() { End(); }

    CImageWriteHandle(CImageWriteHandle&& other) noexcept
        : m_writes(std::exchange(other.m_writes, nullptr)), m_bytes(std::exchange(other.m_bytes, {}))
    {
    }
    CImageWriteHandle& operator=(CImageWriteHandle&& other) noexcept
    {
        if (this != &other) {
            End();
            m_writes = std::exchange(other.m_writes, nullptr);
            m_bytes = std::exchange(other.m_bytes, {});
        }
        return *this;
    }
    CImageWriteHandle(const CImageWriteHandle&) = delete;
    CImageWriteHandle& operator=(const CImageWriteHandle&) = delete;

    // Null once the handle ended or when it has no image.
    std::uint8_t* data() const { return m_bytes.data(); }
    std::size_t size() const { return m_bytes.size(); }
    std::span<std::uint8_t> Bytes() const { return m_bytes; }
    // The little-endian word at the byte offset; false, writing nothing, when
    // it does not lie wholly inside the image or the handle has none.
    bool SetWord(std::int32_t offset, std::int16_t value) { return SetImageWord(m_bytes, offset, value); }

    // Ends the hold now; the handle has no image afterwards.
    void End()
    {
        if (m_writes) {
            --m_writes->holders;
            ++m_writes->count;
            m_writes = nullptr;
        }
        m_bytes = {};
    }

private:
    CImageWrites* m_writes = nullptr;
    std::span<std::uint8_t> m_bytes;
};
