// Calibration table files read from outside bytes, of either version. A
// refused input is refused with a file or conversion error; an accepted one
// writes as a version-2 file that reads back to the same table, and applies
// to an input pin that measures its method on a channel of its output's data
// type, or is refused with an error, before the pin changes when the method
// or the data type does not suit.
#include "calibration/cal_table_file.h"
#include "calibration/calibration_model.h"
#include "calibration/table_style_calibration.h"
#include "channels/dictionary/channel_list_entry.h"
#include "device/calibration_interfaces.h"
#include "device/input_pin.h"
#include "device/interface_id.h"
#include "fuzz/fuzz_support.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

namespace {

bool SamePoint(const CalPoint& a, const CalPoint& b)
{
    // Bit for bit, so that NaN points compare too.
    return std::memcmp(&a.first, &b.first, sizeof a.first) == 0
        && std::memcmp(&a.second, &b.second, sizeof a.second) == 0;
}

// An input of the type that measures the method, on a channel of the data
// type in tenths, holding a two-row table.
class CFixturePin final : public CInputPin {
public:
    CFixturePin(int inputType, std::int16_t dataType) : m_inputType(inputType), m_dataType(dataType)
    {
        SetChannelId(500);
        SetMethod(2);
        auto* table = new CBasicCalTableStyleCalibration(this);
        table->SetRowCount(2);
        table->SetDeviceValue(1, 1000);
        table->SetChannelValue(1, 100);
        SetCalibration(table);
    }

    int GetInputType() const override { return m_inputType; }
    bool GetChannelEntry(CHANNEL_LIST_ENTRY* entry) const override
    {
        if (entry) {
            *entry = CHANNEL_LIST_ENTRY {};
            entry->Id = 500;
            entry->DataType = m_dataType;
            entry->DecimalExponent = -1;
        }
        return true;
    }

private:
    int m_inputType;
    std::int16_t m_dataType;
};

int InputTypeMeasuring(std::int32_t method)
{
    switch (method) {
    case 3:
        return 4;
    case 7:
        return 3;
    case 8:
        return 8;
    case 4: case 5: case 10: case 11: case 12: case 13:
        return 13;
    default:
        return 0;
    }
}

void ApplyToFixturePin(const CKvrCalTable& table)
{
    CFixturePin pin(InputTypeMeasuring(table.MeasurementMethod),
                    static_cast<std::int16_t>(table.OutputUnits.GetDataType()));
    const std::unique_ptr<ICalibration, void (*)(ICalibration*)> before(
        pin.GetCalibration()->Clone(&pin), [](ICalibration* c) { c->Destroy(); });
    bool clipped = false;
    bool truncated = false;
    std::string warnings;
    try {
        table.ApplyToPin(&pin, clipped, truncated, warnings);
    } catch (const EInvalidTableMethod&) {
        KVR_FUZZ_REQUIRE(pin.GetMethod() == 2 && pin.GetCalibration()->IsEqual(before.get()));
        return;
    } catch (const EInvalidTableDataType&) {
        KVR_FUZZ_REQUIRE(pin.GetMethod() == 2 && pin.GetCalibration()->IsEqual(before.get()));
        return;
    } catch (const Exception&) {
        return;
    }
    const auto* rows = InterfaceOf<ICalTableStyleCalibration>(pin.GetCalibration());
    KVR_FUZZ_REQUIRE(rows != nullptr);
    KVR_FUZZ_REQUIRE(static_cast<std::size_t>(rows->GetRowCount()) == table.Points.size());
    KVR_FUZZ_REQUIRE(pin.GetMethod() == static_cast<std::int16_t>(table.MeasurementMethod));
    KVR_FUZZ_REQUIRE(pin.GetCalibration()->IsCustom());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = [] {
        InstallCalibrationModel();
        return true;
    }();
    (void)ready;
    const std::string bytes = kvrfuzz::Text(data, size);
    std::istringstream in = kvrfuzz::BinaryInput(bytes);
    CKvrCalTable table;
    if (kvrfuzz::Refuses([&] { ReadCalTableFile(in, table); }))
        return 0;
    KVR_FUZZ_REQUIRE(table.Points.size() <= 32767);
    ApplyToFixturePin(table);
    std::ostringstream out(std::ios::out | std::ios::binary);
    // A data type without base units cannot be written; that is no reading fault.
    if (kvrfuzz::Refuses([&] { table.Write(out); }))
        return 0;
    std::istringstream again = kvrfuzz::BinaryInput(out.str());
    CKvrCalTable reread;
    KVR_FUZZ_REQUIRE(kvrfuzz::Reads([&] { reread.Read(again); }));
    KVR_FUZZ_REQUIRE(reread.MeasurementMethod == static_cast<std::int16_t>(table.MeasurementMethod));
    KVR_FUZZ_REQUIRE(reread.InputUnits == table.InputUnits && reread.OutputUnits == table.OutputUnits);
    KVR_FUZZ_REQUIRE(reread.HasGain == table.HasGain);
    KVR_FUZZ_REQUIRE(reread.Points.size() == table.Points.size());
    for (std::size_t i = 0; i < table.Points.size(); ++i)
        KVR_FUZZ_REQUIRE(SamePoint(reread.Points[i], table.Points[i]));
    return 0;
}
