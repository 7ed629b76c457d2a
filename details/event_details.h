#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QString>

class CVehicle;
class CVenue;
class QWidget;

// The details windows as the calculations windows open them: the details
// window, the vehicle and venue editors and the venue's GPS point editor.
// The records and their current ones are the collections'
// (details/details_collection.h). The details windows install theirs at
// start-up; used before, each raises EMissingWiring.
// The parts of the details window.
inline constexpr int kDetailsEvent = 1;
inline constexpr int kDetailsVenue = 2;
inline constexpr int kDetailsVehicle = 4;

class IEventDetails {
public:
    virtual ~IEventDetails() = default;
    // The record's editor, run modally; true when it changed and stored it.
    virtual bool EditVehicle(QWidget* owner, CVehicle& vehicle) = 0;
    virtual bool EditVenue(QWidget* owner, CVenue& venue) = 0;
    // The details window for the parts in the mask (1 event, 2 venue,
    // 4 vehicle), run modally.
    virtual void ShowDetails(QWidget* owner, int detailsMask) = 0;
    // The venue's GPS point editor, run modally; true when the user confirms.
    virtual bool EditGpsCoordinates(QWidget* owner, std::int16_t circuitType, CVenue& venue) = 0;

    // The confirmation wording of the details window for the parts in the
    // mask; empty texts keep the window's own. True only after OK, which
    // stored the details.
    struct ConfirmTexts {
        QString Caption;
        QString Label;
        QString OkCaption;
    };
    virtual bool ConfirmDetails(QWidget* owner, int detailsMask, const ConfirmTexts& texts);
    // The data blocks (4,096 bytes) a retrieved log is tagged with, none for
    // an absent record, and its file name (empty: proposed from the venue);
    // on OK they become the ones chosen.
    struct LogDetails {
        std::optional<std::vector<std::uint8_t>> Event;
        std::optional<std::vector<std::uint8_t>> Venue;
        std::optional<std::vector<std::uint8_t>> Vehicle;
        std::string LogFileName;
        // The file will hold part of the data, and its name says so.
        bool Partial = false;
    };
    virtual bool ConfirmLogDetails(QWidget* owner, const QString& caption, std::uint32_t serialNumber,
                                   LogDetails& details);
};

IEventDetails& GetEventDetails();
// Installs details (not owned; null: none); returns the one replaced.
IEventDetails* SetEventDetails(IEventDetails* details);
