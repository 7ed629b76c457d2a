/*
 * Keeps the one installed set of details windows and hands it out by reference, falling back to an
 * object that throws EMissingWiring while none is installed. The two confirm methods throw by
 * default, so an implementation without them still compiles.
 */
#include "details/event_details.h"

#include "foundation/missing_wiring.h"

namespace {

// Being noreturn, it lets the bool overrides end without a return value.
[[noreturn]] void RaiseUnwired()
{
    throw EMissingWiring("SetEventDetails");
}

class CUnwiredEventDetails : public IEventDetails {
public:
    bool EditVehicle(QWidget*, CVehicle&) override { RaiseUnwired(); }
    bool EditVenue(QWidget*, CVenue&) override { RaiseUnwired(); }
    void ShowDetails(QWidget*, int) override { RaiseUnwired(); }
    bool EditGpsCoordinates(QWidget*, std::int16_t, CVenue&) override { RaiseUnwired(); }
};

} // namespace

// Only the details windows confirm details.
bool IEventDetails::ConfirmDetails(QWidget*, int, const ConfirmTexts&)
{
    RaiseUnwired();
}

bool IEventDetails::ConfirmLogDetails(QWidget*, const QString&, std::uint32_t, LogDetails&)
{
    RaiseUnwired();
}

namespace {

IEventDetails*& Installed()
{
    static IEventDetails* details = nullptr;
    return details;
}

} // namespace

IEventDetails& GetEventDetails()
{
    static CUnwiredEventDetails unwired;
    return Installed() != nullptr ? *Installed() : unwired;
}

IEventDetails* SetEventDetails(IEventDetails* details)
{
    // Read before the overwrite, so that the caller can reinstall it later.
    IEventDetails* previous = Installed();
    Installed() = details;
    return previous;
}
