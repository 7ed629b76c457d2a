#pragma once

#include "online/live_view.h"
#include "telemetry/telemetry_warning_list.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>

class QMenu;
class QAction;
class TStringGridOwnerDraw;

// The base widths of the grid's Status, Message, Channel Values and Time
// columns for a grid width, scaled from 96 pixels per inch.
std::array<int, 4> WarningColumnWidths(int gridWidth, int pixelsPerInch);

// The borderless list of the warnings that are active or not yet cleared,
// with their live channel values; embedded by the monitoring window, fed by
// the live samples of its session and its posted message 5034.
class TFormWarningsActive : public QWidget, public ILiveView {
    Q_OBJECT
public:
    explicit TFormWarningsActive(QWidget* owner);

    TStringGridOwnerDraw* StringGrid1;
    QMenu* PopupMenu;
    QAction* MenuItemSetup;

    void UpdateWarnings(const CTelemetryWarningList* list);
    // The live slots of a (new) configuration, then each sample of them.
    void ShowSlots(std::shared_ptr<const TelemetrySlotIds> slotIds) override;
    void ShowSample(const TelemetryValueStore& sample) override;
    const CTelemetryWarningList& List() const { return m_list; }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void SetupGrid(int rows);
    void LayoutColumns();
    void DrawCell(int column, int row, const QRect& rect, QPainter& painter, bool selected);
    void SetCellIfChanged(int column, int row, const QString& text);

    CTelemetryWarningList m_list;
    std::shared_ptr<const TelemetrySlotIds> m_slotIds;
    bool m_listReceived = false;
};
