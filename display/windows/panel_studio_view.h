#pragma once

// Puts the display setup's Panel Studio channels behind the comms setup's
// seam, which the communications window asks about reserved CAN identifiers.
void InstallPanelStudioSeam();
