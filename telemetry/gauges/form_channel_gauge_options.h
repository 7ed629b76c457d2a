#pragma once

#include "channels/dictionary/channel_list_entry.h"
#include "channels/units/display_units.h"
#include "platform/colour.h"
#include "telemetry/gauges/form_gauge_options.h"

#include <QFrame>

#include <cstdint>
#include <vector>

class ChannelList;
class QColorDialog;
class QGridLayout;
class QLabel;
class QLineEdit;
class QTabWidget;
class QVBoxLayout;
class QWidget;
class TStdChannelField;
class TStdEdit;

// A panel that shows a colour the dialog works on; a double click on it runs
// its button.
class TColourPanel : public QFrame {
    Q_OBJECT
public:
    explicit TColourPanel(QWidget* parent);

    TColor Colour() const { return m_colour; }
    void SetColour(TColor colour);
    TStdButton* Button = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    TColor m_colour = clWhite;
};

// What the options dialogs of the bar, the dial and the compass share: the
// Channel and Options pages, the channel with its Select button, the label,
// the font, the colour dialog behind every colour button, and the checks of
// edit fields when the focus leaves them (not toward Cancel, not when empty).
class TFormChannelGaugeOptions : public TFormGaugeOptions {
    Q_OBJECT
public:
    // channels: the gauge's channel list (not owned); none offers the list in use.
    TFormChannelGaugeOptions(TTelemetryGauge& gauge, const QString& caption, ChannelList* channels, QWidget* owner);

    QTabWidget* PageControl1;
    QWidget* TabSheetChannel;
    QWidget* TabSheetOptions;
    TStdChannelField* EditChannel;
    TStdButton* ButtonSelectChannel;
    TStdEdit* EditLabel;
    QColorDialog* ColorDialog1;

    std::int16_t WorkingChannel() const { return m_channel; }
    const DisplayUnits& WorkingUnits() const { return m_units; }
    bool ChannelFound() const { return m_channelFound; }

    void ButtonSelectChannelClick();

protected:
    // The working channel's fields after it changed.
    virtual void UpdateChannel() = 0;
    // The check of one field when the focus leaves it; true when it passed.
    virtual bool CheckEntry(QLineEdit*) { return true; }
    // Makes the channel's name show and loads the working units; true when
    // the channel is in the list in use.
    bool ShowChannelName();
    // A colour button with its panel on a page; the button runs the colour
    // dialog on the panel's colour.
    TColourPanel* ColourChoice(QWidget* parent, const char* buttonName, const QString& caption,
                               const char* panelName, TColor colour);
    // Fields checked when the focus leaves them.
    void ValidateOnExit(std::initializer_list<QLineEdit*> fields);
    // The check of a units field: the limits of a signed 16-bit value, the
    // working units, the abbreviation written back.
    bool CheckUnitsField(QLineEdit* field, const QString& name);
    // The field's raw value in the working units (the field has passed its check).
    std::int16_t RawOf(const QLineEdit* field) const;
    // A raw value as a field shows it, with the abbreviation.
    QString FieldText(std::int16_t raw) const;
    // The Channel page, the information box and the focus on Select.
    bool RefuseWithoutChannel();
    // The pages over the OK, Cancel and Help row; the Channel page's column
    // with its channel group, for the rest of the page.
    QVBoxLayout* LayOutPages();
    // The channel page's text group: label, font and default-font box.
    QWidget* TextGroup(QWidget* parent, QGridLayout*& grid);
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::int16_t m_channel;
    ChannelList* m_channels;
    DisplayUnits m_units;
    bool m_channelFound = false;
    // The working channel's record while it is found.
    CHANNEL_LIST_ENTRY m_entry;

private:
    void RunColourDialog(TColourPanel* panel);

    std::vector<QLineEdit*> m_checkedOnExit;
};
