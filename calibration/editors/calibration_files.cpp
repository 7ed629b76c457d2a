/*
 * Moves calibration tables between files and pins without any user interface. Loading reads the
 * stream into a CKvrCalTable and applies that to the pin; saving fills the table from the pin and
 * writes it. Both finish by naming the pin's calibration after the file, so a step that throws
 * earlier leaves the name alone.
 */
#include "calibration/editors/calibration_files.h"

#include "calibration/cal_table_file.h"
#include "channels/dictionary/channel_list_entry.h"
#include "channels/units/display_units.h"
#include "device/calibration.h"
#include "device/device_pin.h"
#include "foundation/file_open.h"
#include "platform/exception.h"

#include <fstream>

namespace {

void NameCalibrationAfterFile(IInputPin* pin, const std::string& path)
{
    if (ICalibration* calibration = pin->GetCalibration())
        calibration->SetName(CalibrationNameFromFile(path));
}

[[noreturn]] void RaiseCannotOpen(const std::string& path)
{
    throw Exception("Could not open file \"" + path + "\"");
}

} // namespace

std::string MakeCalFileExtension(std::int32_t dataType, char versionLetter)
{
    return std::string("C") + versionLetter + DisplayUnits::GetDataTypeCode(dataType);
}

// Strips the folder first, so a dot in a folder name is not taken for the extension. Only the last
// dot counts: cal.d/oil.v2.c2x gives oil.v2, and a name without a dot is kept whole.
std::string CalibrationNameFromFile(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

// The first pin sets the data type and input type that the others must match. A pin without a
// calibration is accepted. dataType may be null and is written only on success.
bool CanLoadCalibrationFile(const std::vector<IInputPin*>& pins, std::int32_t* dataType)
{
    if (pins.empty())
        return false;
    std::int32_t commonType = 0;
    int inputType = 0;
    for (std::size_t i = 0; i < pins.size(); ++i) {
        const IInputPin* pin = pins[i];
        CHANNEL_LIST_ENTRY entry {};
        if (!pin || !pin->GetChannelEntry(&entry))
            return false;
        if (i == 0) {
            commonType = entry.DataType;
            inputType = pin->GetInputType();
        } else if (entry.DataType != commonType || pin->GetInputType() != inputType) {
            return false;
        }
        if (const ICalibration* calibration = pin->GetCalibration(); calibration && !calibration->IsFileLoadable())
            return false;
    }
    if (dataType)
        *dataType = commonType;
    return true;
}

void ReadAndApplyCalTable(std::istream& stream, IInputPin* pin, CalFileApplyResult& result)
{
    CKvrCalTable table;
    // The whole table is read before the pin is touched, so a file that cannot be read leaves the
    // pin unchanged.
    result.Version1 = ReadCalTableFile(stream, table);
    table.ApplyToPin(pin, result.InputsClipped, result.OutputsTruncated, result.Warnings);
}

void ApplyCalibrationFileToPin(const std::string& path, IInputPin* pin, CalFileApplyResult& result)
{
    std::unique_ptr<std::istream> stream;
    try {
        stream = OpenFileForRead(path);
    } catch (const Exception&) {
        // Only a failure to open is reworded; errors from reading and applying keep their types,
        // which ApplyToEveryPin tells apart.
        RaiseCannotOpen(path);
    }
    ReadAndApplyCalTable(*stream, pin, result);
    NameCalibrationAfterFile(pin, path);
}

void SaveCalibrationFileFromPin(IInputPin* pin, const std::string& path)
{
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    if (!stream)
        RaiseCannotOpen(path);
    CKvrCalTable table;
    table.ConvertFromDevice(pin);
    table.Write(stream);
    stream.flush();
    NameCalibrationAfterFile(pin, path);
}
