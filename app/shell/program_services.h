#pragma once

// Installs the services the program runs with (seams, reporters, lookups).
// main() calls it once at start, after the start-up trace and the check of
// the settings files; a test that wants the program's own wiring calls it
// too.
void InstallProgramServices();
