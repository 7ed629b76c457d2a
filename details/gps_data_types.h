#pragma once

#include "details/reference_counted.h"

#include <cstdint>
#include <string>

// GPS coordinates in units of 10^-7 degree (positive north and east) and the
// three text notations users read and type them in. Texts are 8-bit and use
// the user's decimal separator, read afresh at each call.

inline constexpr std::int32_t CoordinateUnitsPerDegree = 10000000;

enum GpsNotation : int {
    GpsDecimalDegrees = 0,
    GpsDegreesMinutesSeconds = 1,
    GpsDegreesDecimalMinutes = 2,
};

// A GPS point: its display name (given by the point helper) and its place.
class CGpsCoordinates : public CReferenceCountedBase {
public:
    bool IsZero() const { return Latitude == 0 && Longitude == 0; }
    // In the current notation.
    std::string GetLatitudeText() const;
    std::string GetLongitudeText() const;

    std::string Name;
    std::int32_t Latitude = 0;
    std::int32_t Longitude = 0;
};

// One notation: formats values, checks typed texts (telling the user what is
// wrong) and reads them back. A view never changes after construction.
class CGpsAbstractView : public CReferenceCountedBase {
public:
    explicit CGpsAbstractView(int notation) : m_notation(notation) {}

    int GetNotation() const { return m_notation; }
    // Without the hemisphere letter.
    virtual std::string FormatValue(std::int32_t value) const = 0;
    virtual std::string FormatLatitude(std::int32_t value) const = 0;
    virtual std::string FormatLongitude(std::int32_t value) const = 0;
    // 0 when the text cannot be read, or reads as a value beyond 32 bits;
    // never shows a message.
    virtual std::int32_t ParseValue(const std::string& text, bool isLongitude) const = 0;
    // Whether an edit field of the notation takes the key.
    virtual bool IsAllowedChar(char key) const = 0;
    virtual int GetMaxLength() const = 0;
    virtual std::string GetSampleLatitude() const = 0;
    virtual std::string GetSampleLongitude() const = 0;
    // False after telling the user the allowed range.
    virtual bool ValidateLatitude(const std::string& text) const = 0;
    virtual bool ValidateLongitude(const std::string& text) const = 0;
    // Both checks (latitude's message first), then that neither reads as 0.
    bool ValidateCoordinates(const std::string& latitudeText, const std::string& longitudeText) const;

private:
    int m_notation;
};

class CGpsDecimalDegreesView : public CGpsAbstractView {
public:
    CGpsDecimalDegreesView() : CGpsAbstractView(GpsDecimalDegrees) {}
    std::string FormatValue(std::int32_t value) const override;
    std::string FormatLatitude(std::int32_t value) const override;
    std::string FormatLongitude(std::int32_t value) const override;
    // A plain decimal text (sign, digits, the user's separator) is read
    // exactly, past 7 decimals truncated; other number forms through a double.
    std::int32_t ParseValue(const std::string& text, bool isLongitude) const override;
    bool IsAllowedChar(char key) const override;
    int GetMaxLength() const override { return 12; }
    std::string GetSampleLatitude() const override { return "-37.3698526"; }
    std::string GetSampleLongitude() const override { return "131.0353098"; }
    bool ValidateLatitude(const std::string& text) const override;
    bool ValidateLongitude(const std::string& text) const override;
};

class CGPSDegreesMinutesSecondsView : public CGpsAbstractView {
public:
    CGPSDegreesMinutesSecondsView() : CGpsAbstractView(GpsDegreesMinutesSeconds) {}
    std::string FormatValue(std::int32_t value) const override;
    std::string FormatLatitude(std::int32_t value) const override;
    std::string FormatLongitude(std::int32_t value) const override;
    std::int32_t ParseValue(const std::string& text, bool isLongitude) const override;
    bool IsAllowedChar(char key) const override;
    int GetMaxLength() const override { return 22; }
    std::string GetSampleLatitude() const override { return "37 36' 45.2352\" N"; }
    std::string GetSampleLongitude() const override { return "131 35' 23.4542\" E"; }
    bool ValidateLatitude(const std::string& text) const override;
    bool ValidateLongitude(const std::string& text) const override;
};

class CGPSDegreesDecimalMinutesView : public CGpsAbstractView {
public:
    CGPSDegreesDecimalMinutesView() : CGpsAbstractView(GpsDegreesDecimalMinutes) {}
    std::string FormatValue(std::int32_t value) const override;
    std::string FormatLatitude(std::int32_t value) const override;
    std::string FormatLongitude(std::int32_t value) const override;
    std::int32_t ParseValue(const std::string& text, bool isLongitude) const override;
    bool IsAllowedChar(char key) const override;
    int GetMaxLength() const override { return 18; }
    std::string GetSampleLatitude() const override { return "31 45.23525' N"; }
    std::string GetSampleLongitude() const override { return "75 34.57425' E"; }
    bool ValidateLatitude(const std::string& text) const override;
    bool ValidateLongitude(const std::string& text) const override;
};

// The program's current notation; decimal degrees from the start.
CReferenceCountedPointer<CGpsAbstractView>& CurrentGpsView();
// Makes 0, 1 or 2 the current notation; any other number changes nothing.
void SetCurrentGpsNotation(int notation);
// "Decimal Degrees", "Degrees Minutes Seconds", "Degrees Decimal Minutes";
// "" for any other number.
std::string GetGpsNotationName(int notation);

// A value in the notation of this number; "" for a number without one.
std::string LatitudeText(std::int16_t notation, std::int32_t value);
std::string LongitudeText(std::int16_t notation, std::int32_t value);
