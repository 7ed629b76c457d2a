#include "config/checks/details_records.h"

#include <QtGlobal>

namespace {

class CNoDetailsRecords : public IDetailsRecords {
public:
    std::optional<std::vector<std::uint8_t>> GetCurrentVehicleData() const override
    {
        qWarning("The vehicle details are not available yet; the vehicle block is left as it is.");
        return std::nullopt;
    }
    std::optional<std::vector<std::uint8_t>> GetCurrentVenueData() const override
    {
        qWarning("The venue details are not available yet; the venue block is left as it is.");
        return std::nullopt;
    }
};

IDetailsRecords*& Installed()
{
    static IDetailsRecords* records = nullptr;
    return records;
}

} // namespace

IDetailsRecords& GetDetailsRecords()
{
    static CNoDetailsRecords standIn;
    return Installed() != nullptr ? *Installed() : standIn;
}

IDetailsRecords* SetDetailsRecords(IDetailsRecords* records)
{
    IDetailsRecords* previous = Installed();
    Installed() = records;
    return previous;
}
