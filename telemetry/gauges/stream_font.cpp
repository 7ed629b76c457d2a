/*
 * Translates between TFontRecord and QFont and builds the table rows that stream a font one field
 * at a time. The two conversions pass through the record's name, height and style bits. The rows
 * from FontProperties hold copies of the get and set functions they are given, so each row reads
 * the whole record from an object, and on reading a stream changes one field and hands the whole
 * record back.
 */
#include "telemetry/gauges/stream_font.h"

#include "platform/ansi_text.h"
#include "telemetry/gauges/stream_properties.h"

#include <algorithm>
#include <cmath>

namespace {

// The position in each array is the streamed value, so reordering changes what saved identifiers
// mean: fpFixed is 2.
constexpr const char* kPitches[] = {"fpDefault", "fpVariable", "fpFixed"};
// The position is the bit number and must agree with the TFontRecord style bits: fsUnderline at
// index 2 is 1 << 2, which is kUnderline.
constexpr const char* kStyles[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
constexpr const char* kQualities[] = {"fqDefault", "fqDraft", "fqProof", "fqNonAntialiased", "fqAntialiased",
                                      "fqClearType", "fqClearTypeNatural"};

} // namespace

// A height of 0 leaves Qt's default size alone, since setPixelSize needs a positive size.
// Otherwise the sign is dropped and the size capped at 1000, so -11 gives 11 pixels.
QFont FontOfRecord(const TFontRecord& record)
{
    QFont font(AnsiToUnicode(record.Name));
    // Heights are pixels at the platform's 96 dots per inch.
    if (record.Height != 0)
        font.setPixelSize(static_cast<int>(std::min<std::int64_t>(std::abs(record.Height), 1000)));
    font.setBold((record.Style & TFontRecord::kBold) != 0);
    font.setItalic((record.Style & TFontRecord::kItalic) != 0);
    font.setUnderline((record.Style & TFontRecord::kUnderline) != 0);
    font.setStrikeOut((record.Style & TFontRecord::kStrikeOut) != 0);
    return font;
}

TFontRecord RecordOfFont(const QFont& font, const TFontRecord& replaced)
{
    TFontRecord record = replaced;
    record.Name = UnicodeToAnsi(font.family());
    // Qt reports a pixel size of -1 for a font sized in points, which then goes through 96/72: 9
    // points give a Height of -12.
    if (font.pixelSize() > 0)
        record.Height = -font.pixelSize();
    else
        record.Height = -std::lround(font.pointSizeF() * 96.0 / 72.0);
    record.Style = (font.bold() ? TFontRecord::kBold : 0) | (font.italic() ? TFontRecord::kItalic : 0)
        | (font.underline() ? TFontRecord::kUnderline : 0) | (font.strikeOut() ? TFontRecord::kStrikeOut : 0);
    return record;
}

std::vector<CStreamProperty> FontProperties(const std::string& name,
                                            std::function<TFontRecord(const QObject&)> get,
                                            std::function<void(QObject&, const TFontRecord&)> set,
                                            std::function<bool(const QObject&)> stored)
{
    // One row per field: the field's value in and out of the record.
    auto field = [&](const char* part, EStreamType type, std::int64_t TFontRecord::*member) {
        // The inner functions capture get, set and member by value because the row outlives this
        // call; capturing them by reference would leave them dangling.
        CStreamProperty row = IntegerProperty<QObject>(
            name + "." + part, [get, member](const QObject& object) { return get(object).*member; },
            [get, set, member](QObject& object, std::int64_t value) {
                // Start from the object's present record so that fields set by earlier rows
                // survive this one.
                TFontRecord record = get(object);
                record.*member = value;
                set(object, record);
            },
            type);
        row.StoredWhen(stored);
        return row;
    };
    std::vector<CStreamProperty> rows;
    rows.push_back(field("Charset", EStreamType::Charset, &TFontRecord::Charset).Range(0, 255));
    rows.push_back(IntegerProperty<QObject>(
                       name + ".Color", [get](const QObject& object) { return std::int64_t{get(object).Color}; },
                       [get, set](QObject& object, std::int64_t value) {
                           TFontRecord record = get(object);
                           record.Color = static_cast<TColor>(value);
                           set(object, record);
                       },
                       EStreamType::Colour)
                       .StoredWhen(stored));
    rows.push_back(field("Height", EStreamType::Integer, &TFontRecord::Height));
    rows.push_back(TextProperty<QObject>(
                       name + ".Name", [get](const QObject& object) { return get(object).Name; },
                       [get, set](QObject& object, const std::string& value) {
                           TFontRecord record = get(object);
                           record.Name = value;
                           set(object, record);
                       })
                       .StoredWhen(stored));
    rows.push_back(field("Orientation", EStreamType::Integer, &TFontRecord::Orientation).WithDefault(CPropertyValue::Of(0)));
    CStreamProperty pitch = field("Pitch", EStreamType::Enumeration, &TFontRecord::Pitch).WithDefault(CPropertyValue::Of(0));
    pitch.Names = kPitches;
    rows.push_back(pitch);
    // No stream default here, so a font without styles is still written, as an empty set.
    CStreamProperty style = field("Style", EStreamType::Set, &TFontRecord::Style);
    style.Names = kStyles;
    rows.push_back(style);
    CStreamProperty quality = field("Quality", EStreamType::Enumeration, &TFontRecord::Quality).WithDefault(CPropertyValue::Of(0));
    quality.Names = kQualities;
    rows.push_back(quality);
    return rows;
}
