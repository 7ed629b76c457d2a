#pragma once

#include "app/dialogs/setup_dialog.h"
#include "channels/units/display_units.h"
#include "device/ident_change_scope.h"
#include "setup/field_units.h"
#include "setup/tables/aux_table_records.h"

class CDeviceConfig;
class CTableGridEvents;
class IAuxTable3D;
class QLabel;
class QLineEdit;
class QPushButton;
class TClipStringGrid;
class TStdTabControl;

// One 3D table: an X and a Y source with their points and hysteresis, the
// output channel and the values over both axes, typed in the channels'
// units. It edits a private copy and writes it back through the table
// interface on OK only; the output's channel changes live in its own
// identifier-change level until it closes.
class TFormAuxTable3D : public TSetupDialog {
    Q_OBJECT
public:
    // The caller keeps the table alive until the window is gone.
    TFormAuxTable3D(QWidget* owner, IAuxTable3D* table, CDeviceConfig* config);
    ~TFormAuxTable3D() override;

    void ButtonOkClick();
    void ButtonGraphClick();
    void ButtonLoadClick();
    void ButtonSaveAsClick();
    void ButtonSelectSourceChannelXClick();
    void ButtonSelectSourceChannelYClick();
    void ButtonSelectOutputChannelClick();

    void ShowTable();
    void RefreshUnits();
    void ShowChannelNames();
    void LayoutValuesGrid();
    void ReadPointsX();
    void ReadPointsY();
    bool ValidateGridCells(TClipStringGrid* grid, QWidget* page, const DisplayUnits& units);
    void SortAxisPoints(TClipStringGrid* grid, const DisplayUnits& units);
    bool CheckAxisPoints(TClipStringGrid* grid, QWidget* page, const DisplayUnits& units);
    bool ValidateValueCells();
    bool ValidateEntries(QLineEdit* only);
    bool ValidateAndStore();

    // The working record.
    const AUX_TABLE_3D& Table() const { return m_table; }
    // Set when the channel dictionary was edited from a channel picker.
    bool ChannelsChanged = false;

    TStdTabControl* PageControl1;
    QWidget* TabSheetAxisX;
    QWidget* TabSheetAxisY;
    QWidget* TabSheetOutput;
    QWidget* TabSheetValues;
    QLineEdit* EditSourceChannelX;
    QLineEdit* EditSourceChannelY;
    QPushButton* ButtonSelectSourceChannelX;
    QPushButton* ButtonSelectSourceChannelY;
    QLabel* LabelHysteresisX;
    QLabel* LabelHysteresisY;
    QLineEdit* EditHysteresisX;
    QLineEdit* EditHysteresisY;
    QLabel* LabelHysteresisUnitsX;
    QLabel* LabelHysteresisUnitsY;
    TClipStringGrid* StringGridPointsX;
    TClipStringGrid* StringGridPointsY;
    QLineEdit* EditOutputChannel;
    QPushButton* ButtonSelectOutputChannel;
    TClipStringGrid* StringGridValues;
    QLabel* LabelAxesNotDefined;
    QPushButton* ButtonGraph;
    QPushButton* ButtonLoad;
    QPushButton* ButtonSaveAs;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;

protected:
    void FormClose(bool ok) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The controls and state of one axis page.
    struct Axis {
        QWidget* Page = nullptr;
        QLineEdit* Source = nullptr;
        QPushButton* Select = nullptr;
        QLabel* Label = nullptr;
        QLineEdit* Hysteresis = nullptr;
        QLabel* Units = nullptr;
        TClipStringGrid* Points = nullptr;
        DisplayUnits AxisUnits = UnknownChannelUnits();
        bool Known = false;
    };
    QWidget* MakeAxisPage(Axis& axis, const char* suffix);
    AUX_TABLE_AXIS& Record(const Axis& axis);
    void RefreshAxisUnits(Axis& axis);
    void ShowAxis(Axis& axis);
    void ReadPoints(Axis& axis);
    void SelectSource(Axis& axis);
    bool CheckSource(Axis& axis, const QString& missing, const QString& notGenerated);
    void ShowPage(QWidget* page);
    void PageChanged(int index);
    void Inform(const QString& text);
    int Points() const;

    IAuxTable3D* m_tableAccess; // the caller's
    CDeviceConfig* m_config;    // not owned
    AUX_TABLE_3D m_table;
    Axis m_x;
    Axis m_y;
    DisplayUnits m_outputUnits;
    bool m_outputKnown = false;
    int m_page = 0;
    bool m_changingPage = false;
    CIdentChangeScope m_identChanges;
};
