#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

class IInputPin;

// What applying a calibration table file to one pin had to adjust.
struct CalFileApplyResult {
    bool Version1 = false;
    bool InputsClipped = false;
    bool OutputsTruncated = false;
    std::string Warnings;
};

// The file extension of a calibration of the data type: "C", the version
// letter and the data type's letter, e.g. "C2T" for a temperature.
std::string MakeCalFileExtension(std::int32_t dataType, char versionLetter);
// The file name without its folder and without its last "." and what follows.
std::string CalibrationNameFromFile(const std::string& path);

// True when the pins can take one file together: at least one, each with a
// channel, all of one data type (given back) and one hardware input type,
// and no calibration among them that refuses files.
bool CanLoadCalibrationFile(const std::vector<IInputPin*>& pins, std::int32_t* dataType = nullptr);

// Reads a file of either version into the pin and names its calibration
// after the file. Raises Exception "Could not open file \"<path>\"" when the
// file does not open, and whatever reading or applying raises.
void ApplyCalibrationFileToPin(const std::string& path, IInputPin* pin, CalFileApplyResult& result);
void ReadAndApplyCalTable(std::istream& stream, IInputPin* pin, CalFileApplyResult& result);
// Writes the pin's calibration as a current-version file and names the
// calibration after it.
void SaveCalibrationFileFromPin(IInputPin* pin, const std::string& path);
