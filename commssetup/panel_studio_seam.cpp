/*
 * Holds one program-wide pointer, null at first; a caller can put back the one it replaced.
 */
#include "commssetup/panel_studio_seam.h"

namespace {

const IPanelStudioSeam* g_seam = nullptr;

} // namespace

const IPanelStudioSeam* GetPanelStudioSeam()
{
    return g_seam;
}

const IPanelStudioSeam* SetPanelStudioSeam(const IPanelStudioSeam* seam)
{
    const IPanelStudioSeam* previous = g_seam;
    g_seam = seam;
    return previous;
}
