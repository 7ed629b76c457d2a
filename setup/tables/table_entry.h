#pragma once

#include "channels/units/display_units.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <istream>
#include <ostream>

class CDeviceConfig;
class QTableWidget;
class QWidget;

// What the 2D and 3D table editors share: channel units, raw values in and
// out of text, and the table files behind their Load and Save As buttons.
namespace table_entry {

// The channel's units with integer raw values; false for no channel or one
// the dictionary does not list.
bool ChannelUnits(const CDeviceConfig* config, std::int16_t id, DisplayUnits& units);
// A raw value the units cannot show gives an empty text.
QString RawText(const DisplayUnits& units, std::int16_t raw, bool withAbbreviation);
// Texts that passed the entry checks; anything else reads as 0.
std::int16_t RawValue(const DisplayUnits& units, const QString& text);
QString TrimmedCell(const QTableWidget& grid, int column, int row);
// "Row %d" with the number.
QString RowName(int number);

// A loaded table's output takes the place of the current one: the current
// channel is released, and a loaded channel that another function already
// makes is dropped (its units kept, so the user picks another output) rather
// than generated twice. True when the units were taken.
bool TakeLoadedOutput(CDeviceConfig* config, std::int16_t current, std::int16_t& loaded, DisplayUnits& units);

// The open dialog over the table folders; then the chosen file is read. A
// file that cannot be opened or read is told in a message box captioned with
// the window's caption. True when read went through.
bool LoadTableFile(QWidget* window, const char* type, const char* extension,
                   const std::function<void(std::istream&)>& read);
// The save dialog, then the whole file is written beside and put in place.
bool SaveTableFile(QWidget* window, const char* type, const char* extension,
                   const std::function<void(std::ostream&)>& write);

} // namespace table_entry
