#pragma once

#include "details/details_collection.h"

#include <QDialog>

#include <cstdint>
#include <string>

class QGroupBox;
class QLabel;
class TStdButton;
class TStdComboBox;
class TStdEdit;
class TStdMemo;

// Confirms or edits the next event's texts, the current venue and the
// vehicle before they tag logged data; OK stores and saves them and makes
// the event and the venue current. The second constructor serves a
// retrieved log: it proposes the log's file name and matches the vehicle to
// the logger's serial number.
class TFormDetails : public QDialog {
    Q_OBJECT
public:
    // parts: 1 event, 2 venue, 4 vehicle; confirm false gives the editor wording.
    TFormDetails(QWidget* owner, bool confirm, int parts);
    // Any record may be null; an empty file name is proposed from the venue.
    // A partial log is shown under the name its file will be kept under.
    TFormDetails(QWidget* owner, CEvent* event, CVenue* venue, CVehicle* vehicle, std::uint32_t serialNumber,
                 const std::string& logFileName, bool partial = false);
    ~TFormDetails() override;

    // After OK: the chosen records (the event may be one OK made) and the
    // resolved log file name.
    void GetDetails(CEvent*& event, CVenue*& venue, CVehicle*& vehicle, std::string& logFileName) const;

    int HelpContext = 1080;

    QLabel* LabelConfirm;
    QGroupBox* GroupBoxEvent;
    TStdEdit* EditEventName;
    TStdButton* ButtonClearEvent;
    TStdEdit* EditSession;
    TStdEdit* EditShortComment;
    TStdMemo* MemoEventComments;
    QGroupBox* GroupBoxVenue;
    TStdComboBox* ComboBoxVenues;
    TStdButton* ButtonEditVenue;
    TStdButton* ButtonManageVenues;
    QLabel* LabelVenueSummary;
    QLabel* LogFileOutputTitle;
    // Shows the path shortened in the middle; the whole path is its tool tip.
    QLabel* LabelVenueOutput;
    QGroupBox* GroupBoxVehicle;
    QLabel* LabelVehicleID;
    QLabel* LabelVehicleDescription;
    QLabel* LabelDashSerial;
    TStdComboBox* ComboBoxDriver;
    QLabel* ImageWarning;
    QLabel* LabelWarning;
    TStdButton* ButtonEditVehicle;
    TStdButton* ButtonManageVehicles;
    TStdButton* ButtonOk;
    TStdButton* ButtonCancel;
    TStdButton* ButtonHelp;

    void ButtonClearEventClick();
    void ComboBoxVenuesChange();
    void ButtonEditVenueClick();
    void ButtonManageVenuesClick();
    void ButtonEditVehicleClick();
    void ButtonManageVehiclesClick();
    void ButtonOkClick();
    void ButtonHelpClick();

    static constexpr int kEventGroupHeight = 190;
    static constexpr int kVenueGroupHeight = 108;
    static constexpr int kVehicleGroupHeight = 135;
    static constexpr int kVehicleGroupShortHeight = 51;
    static constexpr int kVehicleGroupWarningHeight = 80;

protected:
    void showEvent(QShowEvent* event) override;

public:
    void reject() override;
    // Shown, the window takes the keyboard at once (see TakeKeyboard).
    void setVisible(bool visible) override;

private:
    void Build();
    void FormCreate();
    void TakeKeyboard();
    void HoldInputUntilFocused();
    void Relayout();
    void LoadEvent(const EVENT_DETAILS& data);
    void StoreEvent(EVENT_DETAILS& data) const;
    void FillVenues();
    void SelectVenue();
    void UpdateVenue();
    void UpdateVehicle();
    void SetVenueOutput(const std::string& path);
    bool VehicleMatchesLog() const;
    bool Shows(int part) const { return (m_parts & part) != 0; }

    CEventVect& m_events;
    CVenueVect& m_venues;
    CVehicleVect& m_vehicles;
    CEvent* m_event = nullptr;
    CVenue* m_venue = nullptr;
    CVehicle* m_vehicle = nullptr;
    int m_parts = 7;
    bool m_confirm = true;
    bool m_logMode = false;
    bool m_partialLog = false;
    std::uint32_t m_serialNumber = 0;
    std::string m_givenLogFileName;
    std::string m_logFileName;
    int m_vehicleGroupHeight = kVehicleGroupHeight;
};
