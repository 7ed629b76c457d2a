#pragma once

// Puts the details windows behind the seams that open them: the details
// window, the venue and vehicle editors and the GPS coordinate editor behind
// the event details, run through the shell's modal seam, and the details
// window as the main window's "Edit Details".
void InstallDetailsWindows();
