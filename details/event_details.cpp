#include "details/event_details.h"

#include "foundation/prompt.h"

namespace {

bool SayNotAvailable(const char* text)
{
    PromptRequest request;
    request.Text = QString::fromUtf8(text);
    request.Caption = QString::fromUtf8(event_details_texts::kNotAvailableCaption);
    request.Flags = MB_OK | MB_ICONINFORMATION;
    GetPromptSeam().Ask(request);
    return false;
}

class CNoEventDetails : public IEventDetails {
public:
    bool EditVehicle(QWidget*, CVehicle&) override
    {
        return SayNotAvailable(event_details_texts::kVehicleEditorNotAvailable);
    }
    bool EditVenue(QWidget*, CVenue&) override { return SayNotAvailable(event_details_texts::kVenueEditorNotAvailable); }
    void ShowDetails(QWidget*, int) override { SayNotAvailable(event_details_texts::kDetailsNotAvailable); }
    bool EditGpsCoordinates(QWidget*, std::int16_t, CVenue&) override
    {
        return SayNotAvailable(event_details_texts::kGpsEditorNotAvailable);
    }
};

} // namespace

// Details without the window refuse, as the stand-in does.
bool IEventDetails::ConfirmDetails(QWidget*, int, const ConfirmTexts&)
{
    return SayNotAvailable(event_details_texts::kDetailsNotAvailable);
}

bool IEventDetails::ConfirmLogDetails(QWidget*, const QString&, std::uint32_t, LogDetails&)
{
    return SayNotAvailable(event_details_texts::kDetailsNotAvailable);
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
    static CNoEventDetails standIn;
    return Installed() != nullptr ? *Installed() : standIn;
}

IEventDetails* SetEventDetails(IEventDetails* details)
{
    IEventDetails* previous = Installed();
    Installed() = details;
    return previous;
}
