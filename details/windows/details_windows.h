#pragma once

// Puts the details windows behind the seam the calculations windows open
// them through: the venue and vehicle editors and the GPS coordinate editor,
// run through the shell's modal seam. The details window itself is not
// built yet; it keeps saying so.
void InstallDetailsWindows();
