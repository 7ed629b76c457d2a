#pragma once

#include "details/gps_data_types.h"

#include <QDialog>

class QLabel;
class TQuarnLabel;
class TStdButton;
class TStdEdit;

// Edits the latitude and longitude of one GPS point in the current
// notation; OK writes them into the point only when both texts pass their
// checks.
class TGPSCoordinatesModificationDlg : public QDialog {
    Q_OBJECT
public:
    TGPSCoordinatesModificationDlg(QWidget* owner, const CReferenceCountedPointer<CGpsCoordinates>& point);
    ~TGPSCoordinatesModificationDlg() override;

    static constexpr int HelpContext = 1125;

    TQuarnLabel* LabelNameHolder;
    TQuarnLabel* LabelCoordinatesFormatHolder;
    TQuarnLabel* LabelSampleLatitudeHolder;
    TQuarnLabel* LabelSampleLongitudeHolder;
    TStdEdit* EditLattitude;
    TStdEdit* EditLongitude;
    TStdButton* ButtonOk;
    TStdButton* ButtonCancel;
    TStdButton* ButtonHelp;

    void ButtonOkClick();
    void ButtonHelpClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Build();
    void FormCreate();

    CReferenceCountedPointer<CGpsCoordinates> m_point;
};
