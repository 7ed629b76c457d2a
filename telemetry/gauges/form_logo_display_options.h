#pragma once

#include "telemetry/gauges/form_gauge_options.h"

#include <string>

class QFileDialog;
class TLogoDisplay;
class TStdEdit;

// "Logo Display Options": the team logo's file, the car description and its
// font. The picture is loaded only on OK.
class TFormLogoDisplayOptions : public TFormGaugeOptions {
    Q_OBJECT
public:
    TFormLogoDisplayOptions(TLogoDisplay* gauge, QWidget* owner);

    QLineEdit* EditFileName;
    TStdButton* ButtonSelectFile;
    TStdButton* ButtonClearFile;
    TStdEdit* EditDescription;
    QFileDialog* OpenPictureDialog1;

    const std::string& WorkingFileName() const { return m_fileName; }
    void ButtonSelectFileClick();
    void ButtonClearFileClick();

protected:
    void ApplyToGauge() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TLogoDisplay& m_logo;
    std::string m_fileName;
};
