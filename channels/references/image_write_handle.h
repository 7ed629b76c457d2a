#pragma once

#include "channels/references/image_word.h"
#include "channels/references/image_writes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <utility>

// The writable bytes of a configuration image, the one way to write it.
// While a handle lives the image counts as held, so every lookup of its
// references compares the image; its end counts one write, so the first
// lookup after it compares too. The handle never hands its bytes out: it
// writes them itself, or lends them to one call made inside its hold.
class CImageWriteHandle {
public:
    // No image. A handle over one comes only from its write record.
    CImageWriteHandle() = default;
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

    // 0 once the handle ended or when it has no image.
    std::size_t size() const { return m_bytes.size(); }
    bool empty() const { return m_bytes.empty(); }

    // Each write is false, writing nothing, when its bytes do not lie wholly
    // inside the image or the handle has none.
    // The little-endian word at the byte offset.
    bool SetWord(std::int32_t offset, std::int16_t value) { return SetImageWord(m_bytes, offset, value); }
    bool SetByte(std::int32_t offset, std::uint8_t value)
    {
        if (!Holds(offset, 1))
            return false;
        m_bytes[static_cast<std::size_t>(offset)] = value;
        return true;
    }
    // A run of bytes from the offset.
    bool Write(std::int32_t offset, std::span<const std::uint8_t> run)
    {
        if (!Holds(offset, run.size()))
            return false;
        std::copy(run.begin(), run.end(), m_bytes.begin() + offset);
        return true;
    }
    bool Fill(std::int32_t offset, std::size_t count, std::uint8_t value)
    {
        if (!Holds(offset, count))
            return false;
        std::fill_n(m_bytes.begin() + offset, count, value);
        return true;
    }

    // Lends the bytes (empty without an image) to edit for this call only,
    // for writers that work on the image in place; returns what edit does,
    // which may not be a way into the bytes.
    template <class F>
    decltype(auto) Edit(F&& edit)
    {
        using Result = std::invoke_result_t<F, std::span<std::uint8_t>>;
        using Plain = std::remove_cvref_t<Result>;
        static_assert(!std::is_pointer_v<Plain> && !std::is_reference_v<Result> &&
                          !std::is_same_v<Plain, std::span<std::uint8_t>>,
                      "the image's bytes do not leave the edit");
        return std::forward<F>(edit)(m_bytes);
    }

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
    friend struct CImageWrites;
    CImageWriteHandle(CImageWrites& writes, std::span<std::uint8_t> bytes) : m_writes(&writes), m_bytes(bytes)
    {
        ++m_writes->holders;
    }

    bool Holds(std::int32_t offset, std::size_t count) const
    {
        return m_bytes.data() != nullptr && offset >= 0 && static_cast<std::size_t>(offset) <= m_bytes.size() &&
               count <= m_bytes.size() - static_cast<std::size_t>(offset);
    }

    CImageWrites* m_writes = nullptr;
    std::span<std::uint8_t> m_bytes;
};

inline CImageWriteHandle CImageWrites::Open(std::span<std::uint8_t> bytes)
{
    return CImageWriteHandle(*this, bytes);
}
