#pragma once

#include "channels/units/display_units.h"

#include <QDialog>

#include <cstdint>

class QListWidget;
class QPushButton;

// Fills the bar graph's ticks from one of the fixed engine speed scales. A
// click writes the scale into the record at once; the bar graph editor
// shows the record again only after OK.
class TFormDisplayRPMTemplate : public QDialog {
    Q_OBJECT
public:
    // record: the bar graph record (78 bytes); not owned.
    TFormDisplayRPMTemplate(std::uint8_t* record, QWidget* owner, const DisplayUnits& units);

    void ListBoxClick();

    QListWidget* ListBox;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::uint8_t* m_record;
    DisplayUnits m_units;
};
