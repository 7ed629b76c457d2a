#pragma once

#include "channels/dictionary/channel_list_entry.h"
#include "channels/units/display_units.h"
#include "platform/colour.h"
#include "telemetry/gauges/stream_font.h"
#include "online/live_values.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <string>

class CComponentReader;
class CComponentWriter;
class ChannelList;
class QAction;
class QMenu;
class QMimeData;
class TGaugeCanvas;
class TTelemetryGauge;
struct CStreamClass;

// The control's published properties that layouts carry and this program
// only keeps: a layout read and written again holds them unchanged.
struct TControlProperties {
    bool AlignWithMargins = false;
    std::int64_t Cursor = 0; // crDefault
    std::string Hint;
    std::int64_t HelpType = 1; // htContext
    std::string HelpKeyword;
    std::int64_t HelpContext = 0;
    std::int64_t MarginLeft = 3;
    std::int64_t MarginTop = 3;
    std::int64_t MarginRight = 3;
    std::int64_t MarginBottom = 3;
    // The name of the hint component, empty for none.
    std::string CustomHint;
    bool ParentCustomHint = true;
};

// The focus event of gauges: the gauge that took the focus, or none when the
// focus left it.
using TTelemetryEvent = std::function<void(TTelemetryGauge* sender)>;

// One extra channel a gauge asks its window for beside its own: the window
// fills value and valid before each SetValue.
struct ExtraChannelValue {
    std::int16_t ChannelId = 0;
    std::int32_t Value = 0;
    bool Valid = false;
};

// The base of every gauge: the channel it shows and its units, the flags
// that drive repainting, greying and alarms, painting through the one shared
// off-screen picture, moving and sizing with the mouse on the 10-pixel grid,
// and focus, popup-menu and drop handling. A kind draws its face, takes its
// values and runs its options dialog.
class TTelemetryGauge : public QWidget {
    Q_OBJECT
public:
    // slotIds: the owner's live slots; null when there are none.
    TTelemetryGauge(QWidget* owner, std::shared_ptr<const TelemetrySlotIds> slotIds);
    ~TTelemetryGauge() override;

    // The kind's tag (see gauge_kinds.h).
    int Tag = 0;
    // Changed since the layout was last saved or loaded.
    bool Modified = false;
    // The drawing geometry is up to date.
    bool GeometryValid = false;
    // Paint fills the client area before the kind draws.
    bool ClearBackground = true;
    // Not owned; shown on a right click and on Shift+F10.
    QMenu* PopupMenu = nullptr;
    TTelemetryEvent OnFocus;

    std::int16_t GetChannelId() const { return m_channelId; }
    void SetChannelId(std::int16_t id);
    virtual std::int16_t GetSecondChannelId() const { return 0; }
    virtual void SetSecondChannelId(std::int16_t) {}
    bool GetEndOfLap() const { return m_endOfLap; }
    void SetEndOfLap(bool value);
    bool GetAlarmActiveFlag() const { return m_alarmActive; }
    void SetAlarmActiveFlag(bool value);
    virtual bool GetRefreshPendingFlag() const { return m_refreshPending; }
    virtual void SetRefreshPendingFlag(bool value) { m_refreshPending = value; }
    bool GetGreyedOut() const { return m_greyedOut; }
    virtual void SetGreyedOut(bool value);
    virtual bool GetIsInputGauge() const { return false; }
    bool GetBroadcastRXEnabled() const { return m_broadcastRX; }
    void SetBroadcastRXEnabled(bool value);

    // The control's own text: the caption its channel gives it.
    const std::string& GetCaption() const { return m_caption; }
    // Kinds with a caption of their own also mark the change.
    virtual void SetCaption(const std::string& caption);
    // The caption the channel gives (and a kind's style).
    std::string DefaultCaption() const { return GetCaptionText(); }
    TColor GetColor() const { return m_color; }
    void SetColor(TColor color);
    QColor FontColor() const;
    // A set font no longer follows the parent's.
    void SetGaugeFont(const QFont& font);
    bool GetParentFont() const;
    void SetParentFont(bool value);
    // The font as layouts carry it; setting it sets the font and its colour.
    const TFontRecord& GetFontRecord() const { return m_fontRecord; }
    void SetFontRecord(const TFontRecord& record);

    const TControlProperties& GetControlProperties() const { return m_controlProperties; }
    // The hint also becomes the tool tip.
    void SetControlProperties(const TControlProperties& properties);

    // The class's published properties for layouts and the clipboard. The
    // base's class has no kind, so a gauge of it is never written.
    virtual const CStreamClass& StreamClass() const;
    // What the kind writes behind its component data, and reads back.
    virtual void WriteTrailing(CComponentWriter&) const {}
    virtual void ReadTrailing(CComponentReader&) {}

    const DisplayUnits& GetChannelUnits() const { return m_channelUnits; }
    const CHANNEL_LIST_ENTRY& GetChannelInfo() const { return m_channelInfo; }
    bool GetChannelFound() const { return m_channelFound; }
    // The channels of the owner's slots when it has slot ids, else none (the
    // options dialogs then offer the channel list in use). The gauge owns it.
    ChannelList* GetChannelList();
    // The owner's live slots changed (null: there are none).
    void SetSlotIds(std::shared_ptr<const TelemetrySlotIds> slotIds) { m_slotIds = std::move(slotIds); }
    const std::shared_ptr<const TelemetrySlotIds>& SlotIds() const { return m_slotIds; }

    // A new sample of the channel and the second channel: a kind only keeps
    // it and sets RefreshPendingFlag when the picture has to change.
    virtual void SetValue(std::uint32_t sampleTime, std::int32_t value, std::int32_t secondValue) = 0;
    // The kind's options dialog; true when the user confirmed it.
    virtual bool ShowOptions() = 0;
    virtual void EnterValue() {}
    virtual void ResetDisplay() { GeometryValid = false; }
    virtual bool IsSecondChannelIdStored() const { return HasSecondChannel(); }
    virtual bool HasSecondChannel() const { return false; }
    virtual bool CanChangeStyleTo(int) const { return true; }
    virtual bool HasValidValue() const { return !m_greyedOut; }
    // The kind's own items, shown at the end of the window's gauge popup
    // menu while it is open on this gauge (a graph's copy and save).
    virtual QList<QAction*> PopupMenuExtras() const { return {}; }
    // The extra channels whose values the kind wants with each value set,
    // cleared to invalid; none for most kinds.
    virtual std::span<ExtraChannelValue> GetExtraChannelRequests() { return {}; }
    // This gauge as a copy of the source's common state (a layout upgrading
    // an older kind); none only resets it.
    virtual void AssignGauge(const TTelemetryGauge* source);

    // "Channel <id> not found" for a channel the list lacks.
    static std::string ChannelCaptionText(std::int16_t id);
    // The name, a blank and the bracketed unit abbreviation (when there is one).
    static std::string ChannelNameWithUnits(const CHANNEL_LIST_ENTRY& entry);

    void SetMinimumSize(int width, int height);
    // Moves the top left corner onto the grid, not left of or above the origin.
    void SnapToGrid();
    int WMNCHitTest(const QPoint& clientPoint) const;
    void WMSettingChange();
    // The shared picture's size and this gauge's geometry follow its size.
    void WMSize();
    // The kind's options, with a failure shown under the window's caption
    // instead of leaving the command; false for a cancel or a failure.
    bool RunOptions();

protected:
    // A setter's work: a changed value is stored, marks the gauge modified
    // and repaints it; with relayout its geometry is worked out again first.
    template <class Member, class Value>
    void ChangeProperty(Member& member, const Value& value, bool relayout)
    {
        if (value == member)
            return;
        member = value;
        Modified = true;
        if (relayout)
            GeometryValid = false;
        update();
    }

    virtual std::string GetCaptionText() const { return ChannelCaptionText(m_channelId); }
    virtual void ChannelChanged() {}
    // On the prepared canvas of the shared picture.
    virtual void DrawGauge(TGaugeCanvas& canvas) = 0;
    virtual void DrawFrame(TGaugeCanvas& canvas);
    // The canvas carries the gauge's font.
    virtual void CalculateGeometry(TGaugeCanvas&) {}
    void InitState();
    void Paint();

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void WMEnterSizeMove(const QPoint& cursor, int hitCode);
    void WMMoving(const QPoint& cursor);
    void WMSizing(const QPoint& cursor);
    void WMExitSizeMove();
    void ShowPopupMenu(const QPoint& screenPoint);
    void TellParentBoundsChanged();

    DisplayUnits m_channelUnits;
    DisplayUnits m_secondUnits;
    std::int16_t m_channelId = 0;
    CHANNEL_LIST_ENTRY m_channelInfo;
    bool m_channelFound = false;
    bool m_greyedOut = false;
    bool m_broadcastRX = false;
    bool m_alarmActive = false;
    bool m_refreshPending = false;
    bool m_endOfLap = false;
    std::string m_caption;
    TColor m_color = clBtnFace;
    TFontRecord m_fontRecord;
    TControlProperties m_controlProperties;
    std::shared_ptr<const TelemetrySlotIds> m_slotIds;
    std::unique_ptr<ChannelList> m_channelList;

    // The move or size under way: its hit zone (0 for none) and where it began.
    int m_dragZone = 0;
    QRect m_dragStartBounds;
    QPoint m_dragStartCursor;
};

// A failure of a gauge command, in an error box under the caption of the
// nearest window around the widget that has one.
void ShowGaugeFailure(const std::exception& failure, const QWidget* around);

// The popup menu's gauge: the gauge that last opened it, or none.
TTelemetryGauge* PopupGauge(const QMenu* menu);
