#pragma once

// Puts the details windows behind the event details seam that the logging,
// configuration and telemetry code open them through: the details window, the
// venue and vehicle editors and the GPS coordinate editor, run through the
// shell's modal seam.
void InstallEventDetailsWindows();
