// Ways around the display section's borrowing of the write handle that must
// not compile. Each test builds this file with one SHAPE_ defined and expects
// the compiler to refuse it; built with none, it compiles, so a refusal is
// the shape's own.
#include "display/display_section.h"

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

std::uint8_t* g_kept = nullptr;
CDisplayBytes g_section(nullptr, 0);

void Shapes(CImageWrites& writes, std::vector<std::uint8_t>& image)
{
    CImageWriteHandle handle = writes.Open(image);
    CDisplaySection section(handle);
    section.Edit([](CDisplayBytes lent) { lent.SetInt16(0, 1); });
    const bool present = section.Present();
    (void)present;
#if defined(SHAPE_SECTION_OUT_OF_AN_EDIT)
    g_section = section.Edit([](CDisplayBytes lent) { return lent.Part(0, 2); });
#elif defined(SHAPE_POINTER_OUT_OF_AN_EDIT)
    g_kept = section.Edit([](CDisplayBytes lent) { return lent.Data(); });
#elif defined(SHAPE_REFERENCE_OUT_OF_AN_EDIT)
    g_kept = &section.Edit([](CDisplayBytes lent) -> std::uint8_t& { return lent.Data()[0]; });
#elif defined(SHAPE_SECTION_COPIED)
    CDisplaySection copy(section);
#elif defined(SHAPE_SECTION_MOVED)
    CDisplaySection moved(std::move(section));
#elif defined(SHAPE_SECTION_OVER_A_HANDLE_THAT_ENDS)
    CDisplaySection dangling(writes.Open(image));
#endif
}
