/*
 * Decides whether the details window is needed before a retrieval and before a conversion, and
 * carries the answer back to the caller. Both functions return true without a window when comms
 * are quiet, so true does not prove that anyone confirmed.
 */
#include "logging/log_details_confirm.h"

#include "comms/comms_messages.h"
#include "details/detail_confirm_options.h"
#include "details/event_details.h"
#include "logging/log_conversion_job.h"
#include "platform/ansi_text.h"

bool ConfirmDetailsBeforeRetrieve(const std::string& title)
{
    if (IsCommsQuiet() || !DetailConfirmOptions::Instance().BeforeLoggingRetrieve)
        return true;
    IEventDetails::ConfirmTexts texts;
    texts.Caption = AnsiToUnicode(title);
    texts.Label = QStringLiteral("Please confirm the following details for the pending unload");
    texts.OkCaption = QStringLiteral("Unload Now");
    return GetEventDetails().ConfirmDetails(nullptr, kDetailsEvent | kDetailsVenue | kDetailsVehicle, texts);
}

bool ConfirmLogDetails(const std::string& title, std::uint32_t serial, const std::string& givenFileName,
                       bool partial, CLogConversionJob& job, std::string& outputPath)
{
    if (IsCommsQuiet())
        return true;
    // A missing event, venue or vehicle brings up the window even when the option is off.
    const bool missing = !job.Event() || !job.Venue() || !job.Vehicle();
    if (!missing && !DetailConfirmOptions::Instance().OnLoggingRetrieve)
        return true;
    // The window edits this separate set, so a cancel leaves the job and outputPath as they were.
    IEventDetails::LogDetails details{job.Event(), job.Venue(), job.Vehicle(), givenFileName, partial};
    if (!GetEventDetails().ConfirmLogDetails(nullptr, AnsiToUnicode(title), serial, details))
        return false;
    job.SetDetails(std::move(details.Event), std::move(details.Venue), std::move(details.Vehicle));
    // A window that names no file leaves the name proposed from the venue.
    if (!details.LogFileName.empty())
        outputPath = details.LogFileName;
    return true;
}
