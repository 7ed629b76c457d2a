/*
 * Implements the common behaviour of gauges as Qt widgets. Setters store a value and then either
 * ask Qt for a repaint or raise the refresh flag, and GeometryValid tells Paint whether the layout
 * must be worked out again. Paint draws the kind's face into one picture shared by the gauges and
 * copies the gauge's part to the screen, so only one gauge can draw at a time. Mouse events run a
 * small state machine around m_dragZone, from WMEnterSizeMove through WMMoving or WMSizing to
 * WMExitSizeMove. The popup menu remembers its gauge in a dynamic property.
 */
#include "telemetry/gauges/telemetry_gauge.h"

#include "app/dialogs/error_handler.h"
#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_filers.h"
#include "foundation/prompt.h"
#include "platform/ansi_text.h"
#include "platform/exception.h"
#include "telemetry/gauges/gauge_geometry.h"
#include "telemetry/gauges/gauge_image.h"
#include "telemetry/gauges/gauge_painter.h"

#include <QCoreApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>

namespace {

// Links a menu to its gauge: ShowPopupMenu writes this property, PopupGauge reads it and the
// destructor empties it.
constexpr char kPopupComponent[] = "PopupComponent";

// Counts constructed gauges so that the shared picture is freed with the last one. It must rise
// and fall exactly once per gauge.
int& LiveGauges()
{
    static int count = 0;
    return count;
}

// Unitless integers: the units of a gauge while no channel is known.
DisplayUnits DefaultUnits()
{
    return DisplayUnits(22, 0, 0, -1);
}

DisplayUnits UnitsOf(const CHANNEL_LIST_ENTRY& entry)
{
    return DisplayUnits(entry.DataType, entry.Units, entry.DecimalExponent, -1);
}

// The caption of the nearest window around the gauge that has one.
QString CaptionAround(const QWidget* widget)
{
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (!w->windowTitle().isEmpty())
            return w->windowTitle();
    }
    return QString();
}

// Opposite corners share a diagonal, so four corners need two shapes. HTCLIENT falls to the
// default and shows the arrow.
Qt::CursorShape SizingCursor(int hitCode)
{
    switch (hitCode) {
    case HTLEFT:
    case HTRIGHT: return Qt::SizeHorCursor;
    case HTTOP:
    case HTBOTTOM: return Qt::SizeVerCursor;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: return Qt::SizeFDiagCursor;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: return Qt::SizeBDiagCursor;
    default: return Qt::ArrowCursor;
    }
}

} // namespace

TTelemetryGauge::TTelemetryGauge(QWidget* owner, std::shared_ptr<const TelemetrySlotIds> slotIds)
    : QWidget(owner), m_channelUnits(DefaultUnits()), m_secondUnits(DefaultUnits()), m_slotIds(std::move(slotIds))
{
    GaugeBitmap::Create();
    ++LiveGauges();
    // Every pixel comes from the shared picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, Qt sends moves only while a button is down, and mouseMoveEvent could not
    // show the sizing cursors on hovering.
    setMouseTracking(true);
    setAcceptDrops(true);
    InitState();
}

TTelemetryGauge::~TTelemetryGauge()
{
    // The link is emptied only when it names this gauge, so another gauge's link survives. Left in
    // place, it would make PopupGauge cast a pointer to a destroyed object. PopupMenu has to be
    // null or still alive here.
    if (PopupMenu != nullptr && PopupGauge(PopupMenu) == this)
        PopupMenu->setProperty(kPopupComponent, QVariant());
    if (--LiveGauges() == 0)
        GaugeBitmap::Free();
}

// Serves both the constructor and AssignGauge. Colour, caption, font and drag state keep their
// values, while OnFocus is dropped and has to be set again by whoever needs it. The channel id is
// written directly, so ChannelChanged does not run.
void TTelemetryGauge::InitState()
{
    m_channelId = 0;
    m_channelUnits = DefaultUnits();
    m_channelFound = false;
    m_endOfLap = false;
    Modified = false;
    GeometryValid = false;
    m_refreshPending = false;
    m_alarmActive = false;
    m_greyedOut = false;
    m_broadcastRX = false;
    ClearBackground = true;
    setFocusPolicy(Qt::StrongFocus);
    setEnabled(true);
    OnFocus = nullptr;
}

void TTelemetryGauge::SetChannelId(std::int16_t id)
{
    if (id == m_channelId)
        return;
    m_channelId = id;
    Modified = true;
    const ChannelList* channels = GetMasterChannelList();
    // A missing master list counts as a channel not found. The units then fall back to the
    // defaults, and m_channelInfo should be read only when m_channelFound is true.
    m_channelFound = channels != nullptr && channels->TryGetChannel(id, m_channelInfo);
    m_channelUnits = m_channelFound ? UnitsOf(m_channelInfo) : DefaultUnits();
    m_caption = GetCaptionText();
    // Called after the id, units and caption are in place, so an override already sees the new
    // channel.
    ChannelChanged();
    GeometryValid = false;
    update();
}

void TTelemetryGauge::SetEndOfLap(bool value)
{
    ChangeProperty(m_endOfLap, value, true);
}

// Does not mark the gauge modified and asks for no repaint itself, as the alarm is a passing state
// and not part of the layout.
void TTelemetryGauge::SetAlarmActiveFlag(bool value)
{
    if (value == m_alarmActive)
        return;
    m_alarmActive = value;
    SetRefreshPendingFlag(true);
}

void TTelemetryGauge::SetGreyedOut(bool value)
{
    if (value == m_greyedOut)
        return;
    m_greyedOut = value;
    SetRefreshPendingFlag(true);
}

void TTelemetryGauge::SetBroadcastRXEnabled(bool value)
{
    m_broadcastRX = value;
    Modified = true;
}

void TTelemetryGauge::SetCaption(const std::string& caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    update();
}

void TTelemetryGauge::SetColor(TColor color)
{
    ChangeProperty(m_color, color, false);
}

QColor TTelemetryGauge::FontColor() const
{
    return palette().color(QPalette::WindowText);
}

void TTelemetryGauge::SetGaugeFont(const QFont& font)
{
    QFont own = font;
    // Marks each font attribute as set, so Qt merges none from the parent. It also makes setFont
    // raise WA_SetFont, the attribute GetParentFont tests.
    own.setResolveMask(QFont::AllPropertiesResolved);
    if (!GetParentFont() && this->font() == own)
        return;
    m_fontRecord = RecordOfFont(own, m_fontRecord);
    setFont(own);
}

void TTelemetryGauge::SetFontRecord(const TFontRecord& record)
{
    if (!GetParentFont() && record == m_fontRecord)
        return;
    m_fontRecord = record;
    QFont own = FontOfRecord(record);
    own.setResolveMask(QFont::AllPropertiesResolved);
    // FontColor reads this palette role, so the record's colour reaches the drawing through the
    // palette.
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, ColorToQColor(record.Color));
    setPalette(colours);
    setFont(own);
}

bool TTelemetryGauge::GetParentFont() const
{
    return !testAttribute(Qt::WA_SetFont);
}

void TTelemetryGauge::SetParentFont(bool value)
{
    if (value == GetParentFont())
        return;
    // A default QFont has no attribute marked as set, so Qt clears WA_SetFont. m_fontRecord keeps
    // the last font of the gauge's own.
    if (value) {
        // The font and its colour follow the parent's again.
        setFont(QFont());
        setPalette(QPalette());
    } else {
        // Pins the font inherited so far. SetGaugeFont does not return early although the fonts
        // are equal, because GetParentFont is still true at that moment.
        SetGaugeFont(font());
    }
}

void TTelemetryGauge::SetControlProperties(const TControlProperties& properties)
{
    if (properties.Hint != m_controlProperties.Hint)
        setToolTip(AnsiToUnicode(properties.Hint));
    m_controlProperties = properties;
}

// Builds a new list on each call with slot ids and destroys the one before, so a pointer from an
// earlier call must not be used afterwards.
ChannelList* TTelemetryGauge::GetChannelList()
{
    if (!m_slotIds)
        return nullptr;
    auto channels = std::make_unique<ChannelList>();
    AddSlotChannelsToList(GetMasterChannelList(), m_slotIds.get(), channels.get());
    m_channelList = std::move(channels);
    return m_channelList.get();
}

void TTelemetryGauge::AssignGauge(const TTelemetryGauge* source)
{
    InitState();
    if (source == nullptr)
        return;
    if (source->GetParentFont())
        SetParentFont(true);
    else
        SetFontRecord(source->GetFontRecord());
    setGeometry(source->geometry());
    SetChannelId(source->GetChannelId());
    SetSecondChannelId(source->GetSecondChannelId());
    SetEndOfLap(source->GetEndOfLap());
    // Has to follow SetChannelId, which replaces the caption with the derived text.
    SetCaption(source->GetCaption());
    Modified = true;
    SetRefreshPendingFlag(true);
}

std::string TTelemetryGauge::ChannelCaptionText(std::int16_t id)
{
    const ChannelList* channels = GetMasterChannelList();
    CHANNEL_LIST_ENTRY entry;
    if (channels != nullptr && channels->TryGetChannel(id, entry))
        return ChannelNameWithUnits(entry);
    return "Channel " + std::to_string(id) + " not found";
}

std::string TTelemetryGauge::ChannelNameWithUnits(const CHANNEL_LIST_ENTRY& entry)
{
    return FixedFieldText(entry.Name, CHANNEL_LIST_ENTRY::kNameSize) + " "
        + UnitsOf(entry).GetBracketedAbbreviation(false);
}

void TTelemetryGauge::SetMinimumSize(int width, int height)
{
    setMinimumSize(width, height);
}

void TTelemetryGauge::SnapToGrid()
{
    move(SnapPointToGrid(pos(), true, false, QSize()));
}

int TTelemetryGauge::WMNCHitTest(const QPoint& clientPoint) const
{
    return GaugeHitTest(clientPoint, width(), height());
}

void TTelemetryGauge::WMSettingChange()
{
    GeometryValid = false;
    SetRefreshPendingFlag(true);
}

void TTelemetryGauge::WMSize()
{
    GaugeBitmap::Grow(width(), height());
    QImage* bitmap = GaugeBitmap::Get();
    // Measuring needs a device; a gauge of no size has none of its own yet.
    QImage spare(1, 1, QImage::Format_RGB32);
    // Qt allows one active painter per image, so while another paint is using the shared picture
    // the text is measured on the spare one.
    QImage& device = bitmap != nullptr && !bitmap->isNull() && !bitmap->paintingActive() ? *bitmap : spare;
    TGaugeCanvas canvas(device);
    canvas.SetFont(font());
    // GeometryValid stays as it was: a valid gauge now has geometry for its new size, and an
    // invalid one is worked out again in Paint.
    CalculateGeometry(canvas);
}

bool TTelemetryGauge::RunOptions()
{
    bool confirmed = false;
    try {
        confirmed = ShowOptions();
    } catch (const std::exception& failure) {
        ShowGaugeFailure(failure, this);
    }
    return confirmed;
}

void TTelemetryGauge::DrawFrame(TGaugeCanvas& canvas)
{
    const QRect client = rect();
    if (hasFocus()) {
        canvas.SetPen(FontColor());
        canvas.SetBrush(ColorToQColor(m_color));
        // A gauge of 100 by 60 pixels gets a focus rectangle of 92 by 52 at (4, 4).
        canvas.DrawFocusRect(client.adjusted(4, 4, -4, -4));
    }
    canvas.DrawEdgeEtched(client);
}

void TTelemetryGauge::Paint()
{
    GaugeBitmap::Grow(width(), height());
    QImage* bitmap = GaugeBitmap::Get();
    // A paint that arrives while the shared picture is being drawn on is skipped, since a second
    // painter could not begin.
    if (bitmap == nullptr || bitmap->isNull() || bitmap->paintingActive())
        return;
    {
        // The inner block ends this canvas before the picture is copied to the screen, so no
        // painter is left open on it.
        TGaugeCanvas canvas(*bitmap);
        canvas.SetClipRegion(QRegion(rect()));
        canvas.SetFont(font());
        if (!GeometryValid) {
            CalculateGeometry(canvas);
            // Set only after CalculateGeometry has returned, so an exception from it leaves the
            // geometry marked as out of date.
            GeometryValid = true;
        }
        // Set a second time because CalculateGeometry may have left another font on the canvas.
        canvas.SetFont(font());
        canvas.SetFontColor(FontColor());
        canvas.SetBrush(ColorToQColor(m_color));
        canvas.SetPen(FontColor(), 1);
        if (ClearBackground)
            canvas.FillRect(rect());
        // No failure may leave a paint: a face that cannot be drawn stays as far as it got.
        try {
            DrawGauge(canvas);
            DrawFrame(canvas);
        } catch (const std::exception&) {
        }
        // Stands after the try block so that a face that failed halfway is hatched too. The
        // transparent background keeps the face visible between the diagonal lines.
        if (!HasValidValue()) {
            canvas.SetPenStyle(Qt::NoPen);
            canvas.SetBrush(ColorToQColor(clGrayText), Qt::BDiagPattern);
            canvas.SetTransparent(true);
            canvas.Rectangle(rect());
            canvas.SetTransparent(false);
        }
    }
    QPainter screen(this);
    // The shared picture can be larger than this gauge, so only the gauge's own rectangle is
    // copied.
    screen.drawImage(QPoint(0, 0), *bitmap, rect());
}

void TTelemetryGauge::paintEvent(QPaintEvent*)
{
    Paint();
}

void TTelemetryGauge::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    WMSize();
}

void TTelemetryGauge::changeEvent(QEvent* event)
{
    // Reached through setFont as well as through a change of an inherited font, which is why the
    // font setters touch neither flag themselves.
    if (event->type() == QEvent::FontChange) {
        GeometryValid = false;
        Modified = true;
    }
    QWidget::changeEvent(event);
}

void TTelemetryGauge::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void TTelemetryGauge::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
    if (OnFocus)
        OnFocus(nullptr);
}

void TTelemetryGauge::mousePressEvent(QMouseEvent* event)
{
    const int hitCode = WMNCHitTest(event->position().toPoint());
    // Only the left button sizes. Another button on the border takes the ordinary path below.
    if (event->button() == Qt::LeftButton && hitCode != HTCLIENT) {
        // A press on the border sizes the gauge, as a window frame does.
        WMEnterSizeMove(event->globalPosition().toPoint(), hitCode);
        return;
    }
    QWidget::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    // Comes after the focus change, so the nullptr from the gauge that lost the focus arrives
    // first and this gauge is the last one reported.
    if (OnFocus)
        OnFocus(this);
    if (event->button() == Qt::LeftButton)
        WMEnterSizeMove(event->globalPosition().toPoint(), HTCLIENT);
}

void TTelemetryGauge::mouseMoveEvent(QMouseEvent* event)
{
    // Screen coordinates are needed because the widget moves under the cursor during a drag, which
    // would shift local ones.
    const QPoint cursor = event->globalPosition().toPoint();
    if (m_dragZone == HTCLIENT)
        WMMoving(cursor);
    else if (m_dragZone != 0)
        WMSizing(cursor);
    else if (event->buttons() == Qt::NoButton)
        setCursor(SizingCursor(WMNCHitTest(event->position().toPoint())));
    QWidget::mouseMoveEvent(event);
}

void TTelemetryGauge::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_dragZone != 0)
        WMExitSizeMove();
    QWidget::mouseReleaseEvent(event);
}

void TTelemetryGauge::mouseDoubleClickEvent(QMouseEvent*)
{
    // The event is not passed to QWidget, whose handler would call mousePressEvent and begin a
    // move just as the dialog opens.
    RunOptions();
}

void TTelemetryGauge::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier && PopupMenu != nullptr) {
        ShowPopupMenu(mapToGlobal(QPoint(0, 0)));
        return;
    }
    QWidget::keyPressEvent(event);
}

void TTelemetryGauge::contextMenuEvent(QContextMenuEvent* event)
{
    if (PopupMenu == nullptr) {
        // An ignored event goes on to the parent widget, which can then show a menu of its own.
        event->ignore();
        return;
    }
    ShowPopupMenu(event->globalPos());
}

void TTelemetryGauge::dragEnterEvent(QDragEnterEvent* event)
{
    event->acceptProposedAction();
}

void TTelemetryGauge::dragMoveEvent(QDragMoveEvent* event)
{
    event->acceptProposedAction();
}

void TTelemetryGauge::dropEvent(QDropEvent* event)
{
    QWidget* parent = parentWidget();
    if (parent == nullptr)
        return;
    for (QObject* child : parent->children()) {
        if (auto* picture = qobject_cast<TGaugeImage*>(child)) {
            // The first TGaugeImage among the siblings takes the drop. Adding pos() turns the
            // point into parent coordinates: (10, 5) in a gauge at (200, 100) becomes (210, 105).
            picture->DragDrop(event->source(), event->mimeData(), event->position().toPoint() + pos());
            event->acceptProposedAction();
            return;
        }
    }
}

void TTelemetryGauge::WMEnterSizeMove(const QPoint& cursor, int hitCode)
{
    raise();
    m_dragZone = hitCode;
    m_dragStartCursor = cursor;
    m_dragStartBounds = geometry();
}

void TTelemetryGauge::WMMoving(const QPoint& cursor)
{
    // Worked out from the bounds and cursor at the start of the drag, not from the last step, so
    // rounding to the grid cannot add up.
    const QRect bounds = MovedGaugeBounds(m_dragStartBounds, cursor - m_dragStartCursor);
    if (bounds != geometry())
        setGeometry(bounds);
    TellParentBoundsChanged();
}

void TTelemetryGauge::WMSizing(const QPoint& cursor)
{
    const QRect bounds = SizedGaugeBounds(m_dragStartBounds, m_dragZone, cursor - m_dragStartCursor, minimumSize());
    if (bounds != geometry())
        setGeometry(bounds);
    TellParentBoundsChanged();
}

void TTelemetryGauge::WMExitSizeMove()
{
    m_dragZone = 0;
    // A click without movement, or a drag back to the start, leaves the flag alone.
    if (geometry() != m_dragStartBounds)
        Modified = true;
    TellParentBoundsChanged();
}

void TTelemetryGauge::ShowPopupMenu(const QPoint& screenPoint)
{
    // Set before popup, which emits aboutToShow, so handlers of that signal can already ask
    // PopupGauge. Callers must have checked PopupMenu for null.
    PopupMenu->setProperty(kPopupComponent, QVariant::fromValue(static_cast<QObject*>(this)));
    PopupMenu->popup(screenPoint);
}

void TTelemetryGauge::TellParentBoundsChanged()
{
    // The scroll box's range follows its gauges when it handles this.
    if (QWidget* parent = parentWidget())
        QCoreApplication::postEvent(parent, new QEvent(QEvent::LayoutRequest));
}

void ShowGaugeFailure(const std::exception& failure, const QWidget* around)
{
    // An Exception brings its message as a QString, while for others what() is decoded with the
    // local 8-bit encoding.
    const auto* known = dynamic_cast<const Exception*>(&failure);
    const QString text = known != nullptr ? known->Message() : QString::fromLocal8Bit(failure.what());
    ShowErrorMessage(text, CaptionAround(around), MB_OK | MB_ICONERROR);
}

TTelemetryGauge* PopupGauge(const QMenu* menu)
{
    if (menu == nullptr)
        return nullptr;
    // A menu without the property yields a null object, which the cast passes on as null.
    return qobject_cast<TTelemetryGauge*>(menu->property(kPopupComponent).value<QObject*>());
}
