#pragma once

#include "app/dialogs/setup_dialog.h"
#include "channels/units/display_units.h"
#include "device/ident_change_scope.h"
#include "setup/tables/aux_table_records.h"

#include <memory>

class CDeviceConfig;
class CTableGridEvents;
class QLabel;
class QLineEdit;
class QPushButton;
class TClipStringGrid;

// One 2D table: its input channel with hysteresis, its output channel and up
// to 20 points, typed in the channels' units and stored raw. The caller's
// record is written on OK only; the output's channel changes live in the
// window's own identifier-change level until it closes.
class TFormAuxTable2D : public TSetupDialog {
    Q_OBJECT
public:
    TFormAuxTable2D(QWidget* owner, AUX_TABLE_2D* table, CDeviceConfig* config);
    ~TFormAuxTable2D() override;

    void ButtonOkClick();
    void ButtonGraphClick();
    void ButtonLoadClick();
    void ButtonSaveAsClick();
    void ButtonSelectSourceChannelClick();
    void ButtonSelectOutputChannelClick();
    void EditHysteresisExit();
    void StringGridPointsExit();
    void StringGridPointsTablePasted();

    void ShowTable();
    void UpdateUnits();
    void ShowChannelNames();
    bool ValidateHysteresis(QWidget* source);
    bool ValidateCells();
    bool FindIncompleteRow(int& row, int& column) const;
    void SortPoints();
    bool ValidateTable();
    bool ValidateAndStore();

    // The working copy.
    const AUX_TABLE_2D& Table() const { return m_table; }
    // Set when the channel dictionary was edited from a channel picker.
    bool ChannelsChanged = false;

    QLineEdit* EditSourceChannel;
    QPushButton* ButtonSelectSourceChannel;
    QLabel* LabelHysteresis;
    QLineEdit* EditHysteresis;
    QLabel* LabelHysteresisUnits;
    QLineEdit* EditOutputChannel;
    QPushButton* ButtonSelectOutputChannel;
    TClipStringGrid* StringGridPoints;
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
    const DisplayUnits& ColumnUnits(int column) const;
    void Inform(const QString& text);
    void FocusCell(int column, int row);

    AUX_TABLE_2D* m_target; // the caller's
    CDeviceConfig* m_config; // not owned
    AUX_TABLE_2D m_table;
    DisplayUnits m_inputUnits;
    DisplayUnits m_outputUnits;
    bool m_inputKnown = false;
    bool m_outputKnown = false;
    CIdentChangeScope m_identChanges;
    CTableGridEvents* m_gridEvents; // owned by the grid
};
