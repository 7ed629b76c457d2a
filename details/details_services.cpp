/*
 * Hands the records of the process-wide collections to the configuration checks, to telemetry and
 * to log writing. The checks mostly receive byte copies of whole blocks, telemetry receives
 * decoded texts and figures, and CurrentLogDetailsBlocks gives out pointers straight into the
 * records. InstallDetailsServices registers the first two; the adapters keep no data of their own,
 * so each call reflects the collections as they are then.
 */
#include "details/details_services.h"

#include "config/checks/details_records.h"
#include "config/telemetry/telemetry_services.h"
#include "details/details_collection.h"

namespace {

// Copies the block, so the result stays valid after the record is edited or destroyed.
template <class Block>
std::vector<std::uint8_t> BytesOf(const Block& block)
{
    const auto* at = reinterpret_cast<const std::uint8_t*>(&block);
    return std::vector<std::uint8_t>(at, at + sizeof(Block));
}

// Makes no copy: the pointer is good only while the record keeps its block, and later edits show
// through it. Null stays null.
template <class Block>
const std::uint8_t* BlockOf(const Block* block)
{
    return reinterpret_cast<const std::uint8_t*>(block);
}

class CCollectionRecords : public IDetailsRecords {
public:
    std::optional<std::vector<std::uint8_t>> GetCurrentVehicleData() const override
    {
        const CVehicle* vehicle = GetCurrentVehicle();
        return vehicle != nullptr ? std::optional(BytesOf(*vehicle->Data)) : std::nullopt;
    }
    std::optional<std::vector<std::uint8_t>> GetCurrentVenueData() const override
    {
        const CVenue* venue = GetCurrentVenue();
        return venue != nullptr ? std::optional(BytesOf(*venue->Data)) : std::nullopt;
    }
    // Keeps the order of the collection; no venues give an empty list.
    std::vector<std::vector<std::uint8_t>> GetVenueDataList() const override
    {
        std::vector<std::vector<std::uint8_t>> list;
        for (const auto& venue : CVenueVect::Instance().Records)
            list.push_back(BytesOf(*venue->Data));
        return list;
    }
    // Returns the record itself, unlike the byte copies around it. The collection still owns it,
    // so the pointer must not outlive a Remove, Clear or DropInstance that destroys the record.
    CVehicle* FindVehicleByDashSerial(std::uint32_t serial) const override
    {
        return CVehicleVect::Instance().FindByDashSerial(serial);
    }
    std::vector<std::vector<std::uint8_t>> GetVehicleDataList() const override
    {
        std::vector<std::vector<std::uint8_t>> list;
        for (const auto& vehicle : CVehicleVect::Instance().Records)
            list.push_back(BytesOf(*vehicle->Data));
        return list;
    }
    std::optional<std::vector<std::uint8_t>> GetCurrentEventData() const override
    {
        const CEvent* event = GetCurrentEvent();
        return event != nullptr ? std::optional(BytesOf(*event->Data)) : std::nullopt;
    }
};

class CCollectionTelemetryDetails : public ITelemetryEventDetails {
public:
    std::optional<TelemetryVenueDetails> GetCurrentVenue() const override
    {
        // The leading :: is needed because this member has the same name as the global function
        // and would be found first.
        const CVenue* venue = ::GetCurrentVenue();
        if (venue == nullptr)
            return std::nullopt;
        const VENUE_DETAILS& d = *venue->Data;
        TelemetryVenueDetails details;
        details.Name = ReadDetailsText(d.VenueName);
        details.Comment = ReadDetailsText(d.VenueComments);
        details.Type = d.VenueType;
        details.Length = d.VenueLength;
        // The low part takes the hundredths field and the high part the seconds field, the reverse
        // of the order in which a lap time is read.
        details.BestLapLow = d.BestLapHundredths;
        details.BestLapHigh = d.BestLapSeconds;
        details.LapsPerTank = d.LapsPerTank;
        return details;
    }
    std::optional<TelemetryEventDetails> GetCurrentEvent() const override
    {
        const CEvent* event = ::GetCurrentEvent();
        if (event == nullptr)
            return std::nullopt;
        const EVENT_DETAILS& d = *event->Data;
        // The values are matched by position, so their order must follow the member order of
        // TelemetryEventDetails.
        return TelemetryEventDetails{ReadDetailsText(d.EventName), ReadDetailsText(d.Session),
                                     ReadDetailsText(d.ShortComment), ReadDetailsText(d.LongComment)};
    }
    // The serial is widened for the search, so this interface can ask only for numbers up to
    // 65,535, while the records interface takes 32 bits. Serial 0 gives no details.
    std::optional<TelemetryVehicleDetails> FindVehicleByDashSerial(std::uint16_t serial) const override
    {
        const CVehicle* vehicle = CVehicleVect::Instance().FindByDashSerial(serial);
        if (vehicle == nullptr)
            return std::nullopt;
        const VEHICLE_DETAILS& d = *vehicle->Data;
        TelemetryVehicleDetails details;
        details.Description = ReadDetailsText(d.Description);
        details.Identification = ReadDetailsText(d.VIN);
        details.Number = ReadDetailsText(d.Number);
        details.EngineId = ReadDetailsText(d.EngineID);
        details.Driver = ReadDetailsText(d.Driver);
        details.Comment = ReadDetailsText(d.VehicleComments);
        // Quantities are passed on as stored, and the block's display-unit codes are not handed
        // over with them.
        details.Weight = d.Weight;
        details.TankCapacity = d.TankSize;
        details.DriveType = d.DriveType;
        details.DiffNumerator = d.DiffRatioFirst;
        details.DiffDenominator = d.DiffRatioSecond;
        // Each ratio stays a pair of numbers and no division is done here, so a gear with a zero
        // second value does no harm in this loop.
        for (int gear = 0; gear < kGearCount; ++gear) {
            details.GearNumerators[gear] = d.GearRatioFirst[gear];
            details.GearDenominators[gear] = d.GearRatioSecond[gear];
        }
        details.Track = d.Track;
        details.Wheelbase = d.Wheelbase;
        return details;
    }
};

} // namespace

// The adapters are static because only their addresses are registered, and these must stay valid
// after the function returns. A second call registers the same two objects again.
void InstallDetailsServices()
{
    static CCollectionRecords records;
    static CCollectionTelemetryDetails telemetry;
    SetDetailsRecords(&records);
    SetTelemetryEventDetails(&telemetry);
}

// A kind without a current record keeps the default that LogDetailsBlocks gives its pointer. Use
// the result before the collections change, since it points into their records.
LogDetailsBlocks CurrentLogDetailsBlocks()
{
    LogDetailsBlocks blocks;
    if (const CEvent* event = GetCurrentEvent())
        blocks.Event = BlockOf(event->Data.get());
    if (const CVenue* venue = GetCurrentVenue())
        blocks.Venue = BlockOf(venue->Data.get());
    if (const CVehicle* vehicle = GetCurrentVehicle())
        blocks.Vehicle = BlockOf(vehicle->Data.get());
    return blocks;
}
