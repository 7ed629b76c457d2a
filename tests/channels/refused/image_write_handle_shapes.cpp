// Ways around the image's write handle that must not compile. Each test
// builds this file with one SHAPE_ defined and expects the compiler to
// refuse it; built with none, it compiles, so a refusal is the shape's own.
#include "channels/references/image_write_handle.h"

#include <cstdint>
#include <span>
#include <vector>

std::uint8_t* g_kept = nullptr;

void Shapes(CImageWrites& writes, std::vector<std::uint8_t>& image)
{
    CImageWriteHandle handle = writes.Open(image);
    handle.SetWord(0, 1);
    handle.Edit([](std::span<std::uint8_t> bytes) { bytes[1] = 2; });
#if defined(SHAPE_BYTES_KEPT_PAST_THE_HANDLE)
    g_kept = handle.data();
#elif defined(SHAPE_SPAN_KEPT_PAST_THE_HANDLE)
    g_kept = handle.Bytes().data();
#elif defined(SHAPE_POINTER_OUT_OF_AN_EDIT)
    g_kept = handle.Edit([](std::span<std::uint8_t> bytes) { return bytes.data(); });
#elif defined(SHAPE_SPAN_OUT_OF_AN_EDIT)
    g_kept = handle.Edit([](std::span<std::uint8_t> bytes) { return bytes; }).data();
#elif defined(SHAPE_REFERENCE_OUT_OF_AN_EDIT)
    g_kept = &handle.Edit([](std::span<std::uint8_t> bytes) -> std::uint8_t& { return bytes[0]; });
#elif defined(SHAPE_HANDLE_WITHOUT_A_RECORD)
    CImageWriteHandle unrecorded(nullptr, std::span<std::uint8_t>(image));
#elif defined(SHAPE_HANDLE_OVER_A_RECORD_BY_HAND)
    CImageWriteHandle byHand(writes, std::span<std::uint8_t>(image));
#endif
}
