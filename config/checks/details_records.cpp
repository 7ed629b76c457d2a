/*
 * Keeps one program-wide pointer to the installed details records and falls back to an empty
 * implementation while that pointer is null. GetDetailsRecords can therefore hand out a reference
 * without a null check by its callers, and SetDetailsRecords swaps the pointer that later calls
 * read.
 */
#include "config/checks/details_records.h"

namespace {

// No records at all, as before the program installs the collections.
class CNoDetailsRecords : public IDetailsRecords {
public:
    std::optional<std::vector<std::uint8_t>> GetCurrentVehicleData() const override { return std::nullopt; }
    std::optional<std::vector<std::uint8_t>> GetCurrentVenueData() const override { return std::nullopt; }
    std::vector<std::vector<std::uint8_t>> GetVenueDataList() const override { return {}; }
    CVehicle* FindVehicleByDashSerial(std::uint32_t) const override { return nullptr; }
    std::vector<std::vector<std::uint8_t>> GetVehicleDataList() const override { return {}; }
    std::optional<std::vector<std::uint8_t>> GetCurrentEventData() const override { return std::nullopt; }
};

IDetailsRecords*& Installed()
{
    // Borrowed, never deleted here: an installed object must stay alive until another one or null
    // replaces it.
    static IDetailsRecords* records = nullptr;
    return records;
}

} // namespace

IDetailsRecords& GetDetailsRecords()
{
    static CNoDetailsRecords none;
    return Installed() != nullptr ? *Installed() : none;
}

IDetailsRecords* SetDetailsRecords(IDetailsRecords* records)
{
    IDetailsRecords* previous = Installed();
    Installed() = records;
    return previous;
}
