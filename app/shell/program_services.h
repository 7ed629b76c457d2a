#pragma once

// The one place where the program is wired: installs the services it runs
// with (seams, reporters, lookups). main() calls it once at start, before
// anything reads a setting; the whole-program tests call it too.
void InstallProgramServices();
