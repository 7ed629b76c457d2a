#pragma once

#include "channels/references/image_sections.h"
#include "channels/references/image_write_handle.h"
#include "display/display_records.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <utility>

// The display section of a held image, reached only through the image's
// write handle, which it borrows: each Edit lends the section to one call
// inside the hold. It is neither copied nor moved and keeps no way into the
// bytes, so the section cannot be kept past the call that was lent it.
class CDisplaySection {
public:
    explicit CDisplaySection(CImageWriteHandle& image) : m_image(image) {}
    // A handle that ends with the statement would leave nothing to borrow.
    explicit CDisplaySection(CImageWriteHandle&& image) = delete;
    CDisplaySection(const CDisplaySection&) = delete;
    CDisplaySection& operator=(const CDisplaySection&) = delete;

    // Lends the section (empty without one) to edit for this call only;
    // returns what edit does, which may not be a way into the bytes.
    template <class F>
    decltype(auto) Edit(F&& edit)
    {
        using Result = std::invoke_result_t<F, CDisplayBytes>;
        using Plain = std::remove_cvref_t<Result>;
        static_assert(!std::is_pointer_v<Plain> && !std::is_reference_v<Result> &&
                          !std::is_same_v<Plain, CDisplayBytes> && !std::is_same_v<Plain, std::span<std::uint8_t>>,
                      "the display section does not leave the edit");
        return m_image.Edit(
            [&edit](std::span<std::uint8_t> image) -> Result { return std::forward<F>(edit)(SectionIn(image)); });
    }

    // False when the handle has no image holding a whole section.
    bool Present()
    {
        return Edit([](CDisplayBytes section) { return section.Size() != 0; });
    }

private:
    static CDisplayBytes SectionIn(std::span<std::uint8_t> image)
    {
        constexpr auto offset = static_cast<std::size_t>(image_sections::kDisplay);
        if (image.data() == nullptr || image.size() < offset || image.size() - offset < display_records::kSetupSize)
            return CDisplayBytes(nullptr, 0);
        return CDisplayBytes(image.data() + offset, display_records::kSetupSize);
    }

    CImageWriteHandle& m_image;
};
