#pragma once

#include "details/details_collection.h"
#include "foundation/single_instance_check.h"

#include <QDialog>

#include <array>
#include <cstdint>

class DisplayUnits;
class QComboBox;
class QLineEdit;
class QTabWidget;
class QTableWidget;
class TStdButton;
class TStdComboBox;
class TStdEdit;
class TStdMemo;

// Edits one venue or one vehicle in the units the user picks; every field is
// checked when left and again at OK, which stores the record and saves it
// when it belongs to the application's collection. At most one such editor
// is open at a time across all copies of the program.
class TFormDetailEdit : public QDialog {
    Q_OBJECT
public:
    // The venue editor; a null collection is the application's.
    TFormDetailEdit(QWidget* owner, CVenue* venue, CVenueVect* venues = nullptr);
    // The vehicle editor. A logger serial number (0 for none) becomes the
    // dash serial number of a vehicle without one, at once.
    TFormDetailEdit(QWidget* owner, CVehicle* vehicle, CVehicleVect* vehicles = nullptr, unsigned loggerSerial = 0);
    ~TFormDetailEdit() override;

    int HelpContext = 0;

    QTabWidget* PageControl1;
    QWidget* TabSheetVenue;
    QWidget* TabSheetVehicle;
    TStdButton* ButtonOk;
    TStdButton* ButtonCancel;
    TStdButton* ButtonHelp;

    TStdEdit* EditVenueName;
    TStdEdit* EditBestLap;
    TStdComboBox* ComboBoxVenueType;
    TStdEdit* EditVenueLength;
    TStdComboBox* ComboBoxVenueLengthUnits;
    TStdEdit* EditLoggingDirectory;
    TStdButton* ButtonBrowseLogging;
    TStdMemo* MemoVenueComments;
    TStdEdit* EditLapsPerTank;
    TStdButton* ButtonGpsCoordinates;

    TStdEdit* EditVIN;
    TStdEdit* EditNumber;
    TStdEdit* EditDescription;
    TStdEdit* EditEngineID;
    TStdComboBox* ComboBoxVehicleType;
    TStdEdit* EditWeight;
    TStdComboBox* ComboBoxWeightUnits;
    TStdEdit* EditTankSize;
    TStdComboBox* ComboBoxTankSizeUnits;
    TStdComboBox* ComboBoxDriveType;
    TStdComboBox* ComboBoxDriver;
    TStdEdit* EditTrack;
    TStdComboBox* ComboBoxTrackUnits;
    TStdEdit* EditWheelbase;
    TStdComboBox* ComboBoxWheelbaseUnits;
    TStdEdit* EditDiffRatio;
    QTableWidget* StringGridGearRatios;
    TStdEdit* EditDashSerialNumber;
    TStdEdit* EditECUSerialNumber;
    TStdButton* ButtonVehicleComments;

    void ButtonOkClick();
    void ButtonHelpClick();
    void ButtonBrowseLoggingClick();
    void ButtonGpsCoordinatesClick();
    void ButtonVehicleCommentsClick();
    // The checks on leaving a field; each acts only on a field with text.
    void EditVenueLengthExit();
    void EditBestLapExit();
    void EditLapsPerTankExit();
    void EditWeightExit();
    void EditTankSizeExit();
    void EditTrackExit();
    void EditWheelbaseExit();
    void EditDiffRatioExit();
    void ComboBoxVehicleTypeExit();
    void StringGridGearRatiosExit();

    // The single-instance name every copy of the program shares.
    static constexpr const char* kInstanceName = "OneInstance-TFormDetailEdit";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

public:
    // Cancel, Escape and the close box answer 2, as a refusal does.
    void reject() override;

private:
    struct TUnitField {
        std::int32_t DataType;
        std::int16_t RawExponent;
        QComboBox* UnitsCombo;
        QLineEdit* ValueEdit;
    };

    void InitMembers();
    void Build();
    QWidget* BuildVenueTab();
    QWidget* BuildVehicleTab();
    void FormCreate();
    void FillLists();
    void LoadVenue(const VENUE_DETAILS& data);
    void LoadVehicle(const VEHICLE_DETAILS& data);
    void StoreVenue(VENUE_DETAILS& data);
    void StoreVehicle(VEHICLE_DETAILS& data);
    DisplayUnits GetComboUnits(const QComboBox& combo, std::int32_t dataType, std::int16_t rawExponent) const;
    DisplayUnits GetComboItemUnits(const QComboBox& combo, int index, std::int32_t dataType,
                                   std::int16_t rawExponent) const;
    DisplayUnits FieldUnits(int field) const;
    void ConvertUnitField(int field);
    void ReformatUnitField(int field);
    bool ValidateGearRatioCells();
    bool ValidateGearRatios();
    bool ValidateVenue(QWidget* control);
    bool ValidateVehicle(QWidget* control);
    bool ValidateAll();
    bool ConfirmSerialMoves();
    void EditGpsCoordinates();
    // Brings the tab forward, selects the edit's text and focuses it.
    void MarkFailed(QWidget* tab, QLineEdit* edit);
    void OpenGearCell(int column);
    bool IsVenueMode() const { return m_venue != nullptr; }

    CVenueVect* m_venues = nullptr;
    CVehicleVect* m_vehicles = nullptr;
    CVenue* m_venue = nullptr;
    CVehicle* m_vehicle = nullptr;
    std::array<TUnitField, 5> m_unitFields{};
    std::array<int, 5> m_lastUnitIndex{};
    SingleInstanceCheck m_instanceCheck;
    // Set while a check runs, so that its message box moving the focus
    // starts no second check.
    bool m_checking = false;
    int m_gearColumn = 1;
};
