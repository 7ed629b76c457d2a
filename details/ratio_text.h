#pragma once

#include <QString>

#include <cstdint>

class QWidget;

// A vehicle's differential or gear ratio as its editor shows and reads it:
// both numbers 0 is not set; second 0 means first is the ratio in
// thousandths; otherwise first : second are tooth counts.

// "" when not set, "first : second" for teeth, else the thousandths with
// three decimals and the user's separator.
QString RatioToText(std::uint16_t first, std::uint16_t second);

// An empty text is not set. A text holding ":" is a pair of tooth counts
// (each 1 to 65535, their ratio 1:1000 to 65:1); any other a decimal ratio
// of 0.001 to 65.535, kept in thousandths rounded up. False after telling the
// user why, captioned with the form's caption.
bool TextToRatio(const QString& text, std::uint16_t& first, std::uint16_t& second, QWidget* form);
