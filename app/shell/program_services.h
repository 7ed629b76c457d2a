#pragma once

// The one place where the program is wired: installs the services it runs
// with (seams, reporters, lookups). main() calls it once at start, before
// anything reads a setting; the whole-program tests call it too.
void InstallProgramServices();

// Says that the discovery service cannot be reached (the program goes on and
// finds no devices on the network): on the start-up trace or standard error,
// and in the main window's message panel. Any thread; the discovery code
// calls it once.
void SayDiscoveryUnreachable();
