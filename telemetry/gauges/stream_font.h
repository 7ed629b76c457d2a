#pragma once

#include "platform/colour.h"

#include <QFont>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QObject;
struct CStreamProperty;

// A font as layouts carry it: the platform font's stored properties, kept as
// read so that a font written again comes out as it went in.
struct TFontRecord {
    // Style bits of the set; the set's names in this order.
    static constexpr int kBold = 1;
    static constexpr int kItalic = 2;
    static constexpr int kUnderline = 4;
    static constexpr int kStrikeOut = 8;

    std::int64_t Charset = 1; // DEFAULT_CHARSET
    TColor Color = clWindowText;
    // Negative: the character height in pixels; positive: the cell height.
    std::int64_t Height = -11;
    std::string Name = "Tahoma";
    std::int64_t Orientation = 0;
    std::int64_t Pitch = 0;   // fpDefault
    std::int64_t Style = 0;
    std::int64_t Quality = 0; // fqDefault

    bool operator==(const TFontRecord&) const = default;
};

// The font the record describes.
QFont FontOfRecord(const TFontRecord& record);
// The record of a font chosen in the program: its name, height and style;
// what a Qt font does not carry (character set, colour, pitch, quality,
// orientation) comes from the record it replaces.
TFontRecord RecordOfFont(const QFont& font, const TFontRecord& replaced);

// The rows of a font property: "Font.Charset", "Font.Color", "Font.Height",
// "Font.Name", "Font.Orientation", "Font.Pitch", "Font.Style" and
// "Font.Quality", in this order; Charset, Color, Height, Name and Style are
// written always (when stored), the others away from their defaults. Each
// row read changes one field of the record and sets it again.
std::vector<CStreamProperty> FontProperties(const std::string& name,
                                            std::function<TFontRecord(const QObject&)> get,
                                            std::function<void(QObject&, const TFontRecord&)> set,
                                            std::function<bool(const QObject&)> stored);
