/*
 * Checks that the installed details services pass on the fields of the records held in the
 * vehicle, venue and event collections. The fixture empties those shared collections, installs the
 * services and adds records with known values, but makes none current. Each test first asks while
 * nothing is current, then calls MakeCurrent and compares what telemetry, the logger's document or
 * the log file blocks receive.
 */
#include "details/details_services.h"

#include "config/checks/details_records.h"
#include "config/telemetry/telemetry_services.h"
#include "details/details_collection.h"
#include "details/logged_data_filer.h"
#include "tests/config/checks/checks_test_support.h"
#include "tests/details/details_test_support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The details services installed over fresh collections for one test.
class DetailsSeams : public kvrtest::DetailsFixture {
protected:
    DetailsSeams()
    {
        // The collections are shared by the whole process, so records left by another test would
        // be found here as well.
        Drop();
        // Setting a service returns the one that was in place. Both are taken out before the
        // install, so that the destructor can put back what was there earlier.
        m_records = SetDetailsRecords(nullptr);
        m_telemetry = SetTelemetryEventDetails(nullptr);
        InstallDetailsServices();

        Vehicle = new CVehicle;
        WriteDetailsText(Vehicle->Data->Description, "Blue car");
        WriteDetailsText(Vehicle->Data->VIN, "VX-12");
        WriteDetailsText(Vehicle->Data->Number, "27");
        WriteDetailsText(Vehicle->Data->Driver, "Ann");
        Vehicle->Data->DashSerialNumber = 4321;
        Vehicle->Data->DriveType = 2;
        Vehicle->Data->TankSize = 650;
        Vehicle->Data->TankSizeUnits = 5;
        // The values of neighbouring fields differ, here 37 over 9 and below 41 over 13, so a
        // swapped numerator and denominator fails.
        Vehicle->Data->DiffRatioFirst = 37;
        Vehicle->Data->DiffRatioSecond = 9;
        Vehicle->Data->GearRatioFirst[9] = 41;
        Vehicle->Data->GearRatioSecond[9] = 13;
        Vehicle->Data->Wheelbase = 2500;
        // This untouched vehicle has dash serial number 0, which makes it the record that a
        // careless lookup of serial 0 would return.
        CVehicleVect::Instance().Add(new CVehicle);
        CVehicleVect::Instance().Add(Vehicle);

        Venue = new CVenue;
        WriteDetailsText(Venue->Data->VenueName, "Sandown");
        WriteDetailsText(Venue->Data->VenueComments, "Fast");
        Venue->Data->VenueType = 2;
        // 0x12345 is 74565, more than 16 bits can hold, so a length cut to its low word would
        // show.
        Venue->Data->VenueLength = 0x12345;
        Venue->Data->BestLapSeconds = 71;
        Venue->Data->BestLapHundredths = 55;
        Venue->Data->LapsPerTank = 1234;
        Venue->Data->GpsPoints[0] = {1450000000, -375000000};
        CVenueVect::Instance().Add(Venue);
        CVenueVect::Instance().Add(new CVenue);

        Event = new CEvent;
        WriteDetailsText(Event->Data->EventName, "Club Sprint");
        WriteDetailsText(Event->Data->Session, "Practice 2");
        CEventVect::Instance().Add(Event);
    }
    ~DetailsSeams() override
    {
        SetDetailsRecords(m_records);
        SetTelemetryEventDetails(m_telemetry);
        Drop();
    }
    static void Drop()
    {
        // Dropping destroys the records too, so the Vehicle, Venue and Event pointers must not be
        // used after it.
        CVehicleVect::DropInstance();
        CVenueVect::DropInstance();
        CEventVect::DropInstance();
    }
    void MakeCurrent()
    {
        CVehicleVect::Instance().SetCurrent(Vehicle);
        CVenueVect::Instance().SetCurrent(Venue);
        CEventVect::Instance().SetCurrent(Event);
    }

    CVehicle* Vehicle;
    CVenue* Venue;
    CEvent* Event;

private:
    IDetailsRecords* m_records;
    ITelemetryEventDetails* m_telemetry;
};

} // namespace

TEST_F(DetailsSeams, TheTelemetryDescriptionGetsTheCurrentRecordsFields)
{
    const ITelemetryEventDetails& details = GetTelemetryEventDetails();
    // The collections hold records at this point, but being in a collection does not make a record
    // the current one.
    EXPECT_FALSE(details.GetCurrentVenue());
    EXPECT_FALSE(details.GetCurrentEvent());
    EXPECT_FALSE(details.FindVehicleByDashSerial(0));
    MakeCurrent();

    const auto venue = details.GetCurrentVenue();
    ASSERT_TRUE(venue);
    EXPECT_EQ(venue->Name, "Sandown");
    EXPECT_EQ(venue->Comment, "Fast");
    EXPECT_EQ(venue->Type, 2);
    EXPECT_EQ(venue->Length, 0x12345u);
    // The low part is the hundredths and the high part the seconds: a best lap of 71.55 seconds
    // arrives as 55 and 71.
    EXPECT_EQ(venue->BestLapLow, 55);
    EXPECT_EQ(venue->BestLapHigh, 71);
    EXPECT_EQ(venue->LapsPerTank, 1234);

    const auto event = details.GetCurrentEvent();
    ASSERT_TRUE(event);
    EXPECT_EQ(event->Name, "Club Sprint");
    EXPECT_EQ(event->Session, "Practice 2");

    // The vehicle is found by its serial number among all the records; the venue and the event are
    // the current ones.
    const auto vehicle = details.FindVehicleByDashSerial(4321);
    ASSERT_TRUE(vehicle);
    EXPECT_EQ(vehicle->Description, "Blue car");
    EXPECT_EQ(vehicle->Identification, "VX-12");
    EXPECT_EQ(vehicle->Number, "27");
    EXPECT_EQ(vehicle->Driver, "Ann");
    EXPECT_EQ(vehicle->TankCapacity, 650);
    EXPECT_EQ(vehicle->DriveType, 2);
    EXPECT_EQ(vehicle->DiffNumerator, 37);
    EXPECT_EQ(vehicle->GearNumerators[9], 41);
    EXPECT_EQ(vehicle->GearDenominators[9], 13);
    EXPECT_EQ(vehicle->Wheelbase, 2500);
    EXPECT_FALSE(details.FindVehicleByDashSerial(1234));
}

TEST_F(DetailsSeams, TheLoggersBlocksAndVehicleComeFromTheCurrentRecords)
{
    checks_test::CChecksDocument document;
    EXPECT_EQ(document.Helper().GetVehicle(), nullptr) << "serial 0 names none";
    document.Set(2280, 0);
    // With 0 at 2280 and 4321 at 2282 the helper finds the vehicle of that serial, although no
    // vehicle is current yet.
    document.Set(2282, 4321);
    EXPECT_EQ(document.Helper().GetVehicle(), Vehicle);

    const IDetailsRecords& records = GetDetailsRecords();
    EXPECT_FALSE(records.GetCurrentVehicleData());
    // The venue list holds every venue in the collection, current or not, as whole blocks.
    ASSERT_EQ(records.GetVenueDataList().size(), 2u);
    EXPECT_EQ(std::memcmp(records.GetVenueDataList()[0].data(), Venue->Data.get(), kDetailsBlockBytes), 0);

    MakeCurrent();
    document.Helper().StoreVehicleAndVenue();
    const std::int32_t vehicleBlock = 2484;
    const std::int32_t venueBlock = 2958;
    EXPECT_EQ(document.Get(vehicleBlock + 66), 2) << "drive type";
    EXPECT_EQ(document.Get(vehicleBlock + 68), 650) << "tank size";
    EXPECT_EQ(document.Get(vehicleBlock + 70), 5) << "its units";
    EXPECT_EQ(document.Get(vehicleBlock + 62), 37);
    EXPECT_EQ(document.Get(vehicleBlock + 64), 9);
    // The laps per tank belong to the venue record, yet they are stored in the vehicle's block of
    // the document.
    EXPECT_EQ(document.Get(vehicleBlock + 72), 1234) << "laps per tank";
    EXPECT_EQ(document.Get(venueBlock + 10), 2) << "venue type";
    EXPECT_EQ(document.Get(venueBlock + 14), 71) << "best lap seconds";

    // Log retrieval writes the same records into a logged-data file.
    const LogDetailsBlocks blocks = CurrentLogDetailsBlocks();
    // The pointer leads into the live record and not to a copy, so it holds only as long as the
    // record does.
    EXPECT_EQ(blocks.Venue, reinterpret_cast<const std::uint8_t*>(Venue->Data.get()));
    const std::vector<std::uint8_t> written = BuildLogDetailsBlocks(0, blocks.Event, blocks.Venue, blocks.Vehicle);
    // The string is built with its full length, so the search runs on past the NULs between the
    // fields.
    const std::string all(written.begin(), written.end());
    for (const char* text : {"Club Sprint", "Practice 2", "Sandown", "VX-12", "Blue car"})
        EXPECT_NE(all.find(text), std::string::npos) << text;
}
