#pragma once

#include "platform/colour.h"
#include "telemetry/gauges/form_gauge_options.h"

#include <cstdint>
#include <string>

class ChannelList;
class QColorDialog;
class QFrame;
class QGroupBox;
class QLabel;
class QSpinBox;
class QTabWidget;
class TTrackMap2;

// The track map's options: the map file (loaded for every track map on OK),
// the distance channel, the font, the colours, the dot radius and track
// width, and the section and reference-lap switches of the one gauge.
class TFormTrackMapOptions : public TFormGaugeOptions {
    Q_OBJECT
public:
    // channels: what the channel button offers; none means the list in use.
    TFormTrackMapOptions(TTrackMap2* gauge, ChannelList* channels, QWidget* owner);

    QTabWidget* PageControl1;
    QWidget* TabSheetTrackMap;
    QWidget* TabSheetOptions;
    QGroupBox* GroupBoxFile;
    QLineEdit* EditFileName;
    TStdButton* ButtonSelectFile;
    QGroupBox* GroupBoxChannel;
    QLineEdit* EditChannel;
    TStdButton* ButtonSelectChannel;
    QGroupBox* GroupBoxView;
    QLineEdit* EditIndicatorRadius;
    QSpinBox* UpDownIndicatorRadius;
    QLineEdit* EditTrackWidth;
    QSpinBox* UpDownTrackWidth;
    TStdCheckBox* CheckBoxShowSections;
    TStdCheckBox* CheckBoxShowRefLap;
    QGroupBox* GroupBoxColors;
    TStdButton* ButtonIndicatorColor;
    QFrame* PanelIndicatorColor;
    TStdButton* ButtonTrackColor;
    QFrame* PanelTrackColor;
    TStdButton* ButtonGraphBackColor;
    QFrame* PanelGraphBackColor;
    TStdButton* ButtonRefIndicatorColor;
    QFrame* PanelRefIndicatorColor;
    TStdButton* ButtonSectionEndColor;
    QFrame* PanelSectionEndColor;
    TStdButton* ButtonSectionLineColor;
    QFrame* PanelSectionLineColor;
    QColorDialog* ColorDialog1;

    void ButtonSelectFileClick();
    void ButtonSelectChannelClick();
    void ButtonColorClick(QFrame* panel);
    void CheckBoxShowSectionsClick();
    void CheckBoxShowRefLapClick();
    void validate_on_exit(QLineEdit* sender);
    // Checks one edit, or both for none.
    bool ValidateEdits(QLineEdit* edit);
    void UpdateChannelText();
    void UpdateFileText();

    const std::string& WorkingFileName() const { return m_fileName; }
    static TColor PanelColour(const QFrame* panel);

protected:
    bool CheckFields() override;
    void ApplyToGauge() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QFrame* ColourPanel(TColor colour, const char* name, QWidget* parent);

    TTrackMap2& m_map;
    ChannelList* m_channels;
    std::int16_t m_channel;
    std::string m_fileName;
};

// Runs the dialog on the gauge; true when it closed with OK.
bool RunTrackMapOptions(TTrackMap2& gauge);
