#pragma once

#include <memory>

class ReferenceLapFiler;
class TSafeWinControlList;

// The one reference lap of the program, read by the gauges that compare the
// live run with it; empty until something puts a lap in.
ReferenceLapFiler* HeldReferenceLap();
// Deletes the lap held before, then tells every live gauge window.
void SetReferenceLap(std::unique_ptr<ReferenceLapFiler> lap);

// Every live gauge window; each window joins it while it is made.
TSafeWinControlList& LiveGaugeWindows();
