#include "calibration_test_support.h"

#include "foundation/live_objects.h"
#include "foundation/object_archive.h"
#include "foundation/stream_io.h"

#include <sstream>

namespace caltest {

bool CCalPin::IsAnalog() const
{
    switch (InputType) {
    case 0: case 1: case 2: case 7: case 8: case 9: case 10: case 11: case 16: case 17: case 18: case 19:
    case 20: case 21: case 22: case 23: case 27: case 28: case 31: case 32: case 33: case 34:
        return true;
    default:
        return false;
    }
}

bool CCalPin::IsDigital() const
{
    switch (InputType) {
    case 5: case 6: case 12: case 13: case 14: case 15: case 25: case 26: case 29: case 30:
        return true;
    default:
        return false;
    }
}

CCalPin& CCalPin::WithChannel(std::int16_t dataType, std::int16_t unit, std::int16_t exponent, std::int16_t word46)
{
    CHANNEL_LIST_ENTRY entry {};
    entry.Id = 500;
    entry.DataType = dataType;
    entry.Units = unit;
    entry.DecimalExponent = exponent;
    entry.Spare1 = word46;
    Channel = entry;
    ChannelId = entry.Id;
    return *this;
}

std::string SaveBody(ICalibration& calibration)
{
    std::ostringstream stream(std::ios::binary);
    qrn::CArchiveImpl<std::string> archive(&stream, nullptr);
    CurrentArchive = &archive;
    calibration.Save(stream, calibration.GetVersion());
    CurrentArchive = nullptr;
    return stream.str();
}

void LoadBody(ICalibration& target, const std::string& body)
{
    std::istringstream stream(body, std::ios::binary);
    qrn::CArchiveImpl<std::string> archive(nullptr, &stream);
    CurrentArchive = &archive;
    try {
        target.Load(stream, 1);
    } catch (...) {
        CurrentArchive = nullptr;
        throw;
    }
    CurrentArchive = nullptr;
}

std::string CommonBlock(const std::string& name, bool custom, bool editable, bool loadable)
{
    std::ostringstream out(std::ios::binary);
    WriteStreamString(out, "NULL_PTR");
    WriteStreamString(out, name);
    WriteStreamByte(out, custom ? 1 : 0);
    WriteStreamByte(out, editable ? 1 : 0);
    WriteStreamByte(out, loadable ? 1 : 0);
    return out.str();
}

} // namespace caltest
