#pragma once

class DisplayUnits;

// A raw value as a number in its display unit, and back; for graphs that
// place and label values rather than write them as text.
double GaugeDisplayValue(const DisplayUnits& units, double raw);
double GaugeRawValue(const DisplayUnits& units, double display);
