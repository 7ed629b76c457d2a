#pragma once

#include "details/gps_coordinate_helper.h"

#include <QDialog>

#include <memory>

class CVenue;
class QComboBox;
class QToolButton;
class QTreeWidgetItem;
class TListView;
class TQuarnLabel;
class TStdButton;

// Lists a venue's GPS points and adds, edits, removes and moves them in the
// notation chosen; OK writes the points and the notation into the venue's
// block in memory. The notation chosen becomes current at once, OK or not.
class TFormGpsCoordinateEditor : public QDialog {
    Q_OBJECT
public:
    // The venue (not owned) outlives the window.
    TFormGpsCoordinateEditor(QWidget* owner, int circuitType, CVenue& venue);
    ~TFormGpsCoordinateEditor() override;

    static constexpr int HelpContext = 1126;

    TQuarnLabel* LabelVenueName;
    TQuarnLabel* LabelVenueType;
    QComboBox* ComboBoxFormat;
    TListView* ListViewGpsCoordinates;
    TStdButton* ButtonAdd;
    TStdButton* ButtonEdit;
    TStdButton* ButtonRemove;
    QToolButton* ButtonMoveDown3D;
    QToolButton* ButtonMoveUp3D;
    TStdButton* ButtonRemoveAll;
    TStdButton* ButtonOk;
    TStdButton* ButtonCancel;
    TStdButton* ButtonHelp;

    void ComboBoxFormatChange();
    void ListViewGpsCoordinatesClick();
    void ListViewGpsCoordinatesDblClick();
    void ButtonAddClick();
    void ButtonEditClick();
    void ButtonRemoveClick();
    void ButtonMoveDown3DClick();
    void ButtonMoveUp3DClick();
    void ButtonRemoveAllClick();
    void ButtonOkClick();
    void ButtonHelpClick();

    const CGpsCoordinateHelper& Helper() const { return *m_helper; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Build();
    void ShowVenueType(int circuitType);
    void FormCreate();
    void FillFormatCombo();
    void RefreshList();
    void SelectCoordinate(const GpsPointPtr& point);
    void UpdateButtons();
    // The selected row's point; null without one.
    GpsPointPtr SelectedPoint() const;
    bool IsFirstRowSelected() const;
    bool IsLastRowSelected() const;
    void AddCoordinate();
    void EditCoordinate();
    void RemoveCoordinate();
    void RemoveAllCoordinates();
    void MoveCoordinate(bool up);
    // Runs the point dialog; true on OK.
    bool EditPoint(const GpsPointPtr& point);

    std::unique_ptr<CGpsCoordinateHelper> m_helper;
};
