#pragma once

// Installs the services the program runs with (seams, reporters, lookups).
// main() calls it once at start; a test that wants the program's own wiring
// calls it too.
void InstallProgramServices();
