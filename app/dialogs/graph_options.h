#pragma once

#include "platform/colour.h"

#include <QDialog>

#include <cstdint>
#include <functional>

class QCheckBox;
class QColorDialog;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// How the graphs of the calibration and function editors are drawn.
struct GraphOptions {
    std::int32_t LineWidth = 1;
    bool ShowMarkers = true;
    std::int32_t MarkerRadius = 3;
    bool ShowGrid = true;
    TColor LineColor = clBtnHighlight;
    TColor GridColor = clBtnText;
    TColor BackColor = clBtnShadow;

    bool operator==(const GraphOptions&) const = default;
};

const GraphOptions& GetDefaultGraphOptions();
// The program's current options. The first call, and the first after the
// loaded flag was cleared, reads them from the application key first.
GraphOptions& GetGraphOptions();
// Reads every value present over the current options and sets the loaded
// flag; values that are absent leave their field alone. Registry failures
// (key out of reach, value of the wrong type) reach the caller.
void LoadGraphOptions();
void ClearGraphOptionsLoaded();
// Writes all seven values to the application key.
void SaveGraphOptions(const GraphOptions& options);

using GraphOptionsPreview = std::function<void(const GraphOptions&)>;

// Edits the graph options; with a preview callback every change is shown in
// the calling graph at once.
class TFormGraphOptions : public QDialog {
    Q_OBJECT
public:
    explicit TFormGraphOptions(QWidget* owner);
    TFormGraphOptions(QWidget* owner, GraphOptionsPreview preview);

    // The options as the controls show them now.
    GraphOptions ReadControls() const;

    QGroupBox* GroupBoxSettings;
    QLabel* LabelLineWidth;
    QLineEdit* EditLineWidth;
    QSpinBox* UpDownLineWidth;
    QLabel* LabelMarkerRadius;
    QLineEdit* EditMarkerRadius;
    QSpinBox* UpDownMarkerRadius;
    QGroupBox* GroupBoxColors;
    QPushButton* ButtonLineColor;
    QFrame* PanelLineColor;
    QPushButton* ButtonGridColor;
    QFrame* PanelGridColor;
    QPushButton* ButtonBackColor;
    QFrame* PanelBackColor;
    QGroupBox* GroupBoxShow;
    QCheckBox* CheckBoxShowGrid;
    QCheckBox* CheckBoxShowMarkers;
    QPushButton* ButtonUseDefaults;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
    QColorDialog* ColorDialog;

public slots:
    void CheckBoxClick();
    void EditNumberChange();
    void ButtonLineColorClick();
    void ButtonGridColorClick();
    void ButtonBackColorClick();
    void ButtonUseDefaultsClick();
    void ButtonOkClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void SetControls(const GraphOptions& options);
    void Preview();
    void ChooseColor(QFrame* swatch);
    void EditNumberExit(QLineEdit* edit);

    GraphOptionsPreview m_preview;
    bool m_filling = false;
};

// The swatch colour a panel shows.
TColor GetSwatchColor(const QFrame* swatch);
