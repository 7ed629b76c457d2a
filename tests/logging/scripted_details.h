/*
 * Stands in for the event details window while a test runs: construction installs the object
 * through SetEventDetails and keeps the pointer that call returns, and destruction hands that
 * pointer back. Calls made through the interface get the answers set in the public fields and
 * append their arguments to vectors the test can read afterwards. ScopedConfirmOptions likewise
 * copies the shared options and writes the copy back on leaving scope.
 */
#pragma once

#include "details/detail_confirm_options.h"
#include "details/event_details.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace loggedtest {

// The details window as a retrieval meets it: confirms as told, may replace
// what the log is tagged with, and keeps what it was shown.
class ScriptedDetails : public IEventDetails {
public:
    ScriptedDetails() : m_previous(SetEventDetails(this)) {}
    ~ScriptedDetails() override { SetEventDetails(m_previous); }
    bool EditVehicle(QWidget*, CVehicle&) override { return false; }
    bool EditVenue(QWidget*, CVenue&) override { return false; }
    void ShowDetails(QWidget*, int) override {}
    bool EditGpsCoordinates(QWidget*, std::int16_t, CVenue&) override { return false; }
    bool ConfirmDetails(QWidget*, int detailsMask, const ConfirmTexts& texts) override
    {
        Masks.push_back(detailsMask);
        Texts.push_back(texts);
        return ConfirmAnswer;
    }
    bool ConfirmLogDetails(QWidget*, const QString& caption, std::uint32_t serial, LogDetails& details) override
    {
        LogCaptions.push_back(caption);
        Serials.push_back(serial);
        // Recorded before the answer is looked at, so a refused call still leaves its entry, and a
        // refusal returns with details unchanged.
        LogPartials.push_back(details.Partial);
        if (!LogAnswer)
            return false;
        if (ChosenEvent)
            details.Event = ChosenEvent;
        // An empty choice leaves the name as it came in.
        if (!ChosenFileName.empty())
            details.LogFileName = ChosenFileName;
        return true;
    }

    bool ConfirmAnswer = true;
    bool LogAnswer = true;
    std::optional<std::vector<std::uint8_t>> ChosenEvent;
    std::string ChosenFileName;
    std::vector<int> Masks;
    std::vector<ConfirmTexts> Texts;
    std::vector<QString> LogCaptions;
    std::vector<std::uint32_t> Serials;
    std::vector<bool> LogPartials;

private:
    // Not owned. Nested instances must end in reverse order of creation, or one already gone is
    // installed again.
    IEventDetails* m_previous;
};

// The confirmation options the test sets, put back afterwards.
struct ScopedConfirmOptions {
    ScopedConfirmOptions() : saved(DetailConfirmOptions::Instance()) {}
    ~ScopedConfirmOptions() { DetailConfirmOptions::Instance() = saved; }
    DetailConfirmOptions saved;
};

} // namespace loggedtest
