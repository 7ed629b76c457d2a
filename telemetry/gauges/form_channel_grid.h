#pragma once

#include "app/controls/string_grid_owner_draw.h"
#include "channels/units/display_units.h"
#include "online/live_view.h"
#include "telemetry/telemetry_warning_list.h"

#include <QIcon>
#include <QList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QMenu;

// One row of the channel grid: a channel in one live slot.
struct ChannelGridChannel {
    std::int16_t ChannelId = 0;
    std::string Name;
    std::string Abbreviation;
    DisplayUnits Units = DisplayUnits(22, 0, 0, -1);
    bool InWarning = false;
    // 0 to 999: where the row's value is read.
    int SlotIndex = 0;
    // Found in the channel list in use.
    bool Known = false;
};

// The order of the grid's rows; rows that compare equal keep slot order
// because the grid sorts stably.
struct ChannelGridSortLess {
    // 0 by name, 1 by abbreviation, 2 by data type and unit.
    int SortOrder = 0;
    bool operator()(const ChannelGridChannel& a, const ChannelGridChannel& b) const;
};

// Every channel of the live value stream in a table of name, data type and
// value, with state icons when the owner gives images. The owner feeds it
// the slot table and the samples by method and the warning list (5034);
// rows are built only from a slot table, and a sample rewrites only the
// Value cells whose text changed.
class TFormChannelGrid : public QWidget, public ILiveView {
    Q_OBJECT
public:
    // The owner's judgement of a channel: 0 normal, 1 or 2 shown greyed.
    using ChannelStateCallback = std::function<int(std::int16_t channel)>;
    using ImageList = QList<QIcon>;

    static constexpr int kRowHeight = 17;

    explicit TFormChannelGrid(QWidget* owner);
    ~TFormChannelGrid() override;

    TStringGridOwnerDraw* StringGrid1;
    QMenu* PopupMenu1;
    QAction* MenuItemSortByName;
    QAction* MenuItemSortByAbbreviation;
    QAction* MenuItemSortByDataType;

    int NormalImageIndex = 0;
    int StateImageIndex = 0;

    // Takes effect with the next slot table and value set.
    void SetEndOfLap(bool endOfLap) { m_endOfLap = endOfLap; }
    bool GetEndOfLap() const { return m_endOfLap; }
    // An empty callback removes it.
    void SetChannelStateCallback(ChannelStateCallback callback) { m_stateCallback = std::move(callback); }
    // Not owned; adds the icon column.
    void SetImageList(const ImageList* images);
    const ImageList* GetImageList() const { return m_images; }

    int GetColumnCount() const { return m_images ? 4 : 3; }
    // Logical columns are 0 icon, 1 Name, 2 Data Type, 3 Value.
    int GridColumn(int logical) const;
    int GetSortOrder() const { return m_sortOrder; }
    // An order outside 0 to 2 is ignored; item (may be null) is checked.
    void SetSortOrder(int order, QAction* item);
    // -1 for the header and rows past the data.
    int GetChannelIdAtRow(int row) const;
    int GetSelectedChannelId() const;
    const std::vector<ChannelGridChannel>& Rows() const { return m_rows; }
    const CTelemetryWarningList& WarningList() const { return m_warningList; }

    // The live slots of a (new) configuration, then each sample of them.
    void ShowSlots(std::shared_ptr<const TelemetrySlotIds> slotIds) override;
    void ShowSample(const TelemetryValueStore& store) override;
    // Message handlers.
    void OnWarnings(const CTelemetryWarningList* list);

    void FormCreate();
    void FormResize();
    void StringGrid1DrawCell(TStringGridOwnerDraw* sender, int column, int row, const QRect& rect,
                             TGridDrawState state, QPainter& canvas);
    void StringGrid1MouseDown(Qt::MouseButton button, const QPoint& at);
    // Each sets its order and checks the clicked item (the grid's own when null).
    void MenuItemSortByNameClick(QAction* sender = nullptr);
    void MenuItemSortByAbbreviationClick(QAction* sender = nullptr);
    void MenuItemSortByDataTypeClick(QAction* sender = nullptr);

    // The menu the grid pops up: PopupMenu1 unless the owner gives its own
    // (not owned).
    void SetPopupMenu(QMenu* menu) { m_popupMenu = menu; }
    QMenu* GetPopupMenu() const { return m_popupMenu ? m_popupMenu : PopupMenu1; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildChannelList(const TelemetrySlotIds& slotIds);
    void SortAndFill();
    void ShowHeader();
    void ShowEmpty();
    void RefreshValues(const TelemetryValueStore& store);
    bool IsEmptyGrid() const;
    // The widths the Data Type and Value columns need for their headers and
    // the rows' texts.
    void MeasureNamedColumns();
    static QString DataTypeText(const ChannelGridChannel& row);

    int m_sortOrder = 0;
    bool m_endOfLap = false;
    std::vector<ChannelGridChannel> m_rows;
    const ImageList* m_images = nullptr;
    ChannelStateCallback m_stateCallback;
    CTelemetryWarningList m_warningList;
    QMenu* m_popupMenu = nullptr;
    // The least widths of the Data Type and Value columns: their widest texts.
    int m_dataTypeWidth = 0;
    int m_valueWidth = 0;
    // By slot: the length of the longest value text measured.
    std::vector<qsizetype> m_valueLengths;
};
