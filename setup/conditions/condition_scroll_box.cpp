/*
 * Shows a condition list as rows of painted labels and edits it by mouse, keyboard and the owner's
 * buttons. LoadComparisons turns a flat array into labels, editing works on the record held in a
 * label, and SaveComparisons gathers the records back into a flat array. m_rows keeps the labels
 * of a row from left to right: the number, then comparisons with an "and" between them. The cursor
 * is m_currentRow together with m_selected; when m_selected is null it stands at the row's end,
 * where m_insertion is drawn. LoadComparisons has to run before anything can be added, because
 * m_currentRow starts at -1.
 */
#include "setup/conditions/condition_scroll_box.h"

#include "app/dialogs/dialog_seam.h"
#include "channels/dictionary/channel_list_filer.h"
#include "config/document/device_config_helper.h"
#include "device/device_config.h"
#include "foundation/prompt.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"
#include "setup/conditions/condition_detail.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionFocusRect>

#include <algorithm>

namespace {

// Reads the application palette on each call, so a label painted after a palette change picks up
// the new colours.
QColor SystemColour(QPalette::ColorRole role, QPalette::ColorGroup group = QPalette::Active)
{
    return QApplication::palette().color(group, role);
}

QColor WindowColour() { return SystemColour(QPalette::Base); }
QColor ButtonFaceColour() { return SystemColour(QPalette::Button); }
QColor GrayTextColour() { return SystemColour(QPalette::WindowText, QPalette::Disabled); }

} // namespace

// ---- TControlLabel

TControlLabel::TControlLabel(ConditionScrollBox* box, Kind kind, const QString& text)
    : QLabel(text, box->widget()), LabelKind(kind), m_box(box)
{
    // Init measures this same font for the row height and pitch, so label text and row spacing
    // agree.
    QFont font = box->font();
    if (kind == Comparison)
        font.setUnderline(true);
    setFont(font);
    setAlignment(Qt::AlignCenter);
}

// The first matching rule wins: a greyed or read-only label keeps the button face even when
// selected. An unselected label takes the viewport's Base colour, which SetAppearance changes. A
// selected label without focus falls back to the button face.
QColor TControlLabel::BackgroundColour() const
{
    if (!LabelEnabled || ReadOnly)
        return ButtonFaceColour();
    if (!Selected)
        return m_box->viewport()->palette().color(QPalette::Base);
    return Focused ? SystemColour(QPalette::Highlight) : ButtonFaceColour();
}

// Selection with focus outranks the warning, so a red label shows the highlighted text colour
// while it is the focused selection and turns red again when focus leaves.
QColor TControlLabel::TextColour() const
{
    if (!LabelEnabled)
        return GrayTextColour();
    if (Selected && Focused)
        return SystemColour(QPalette::HighlightedText);
    if (Warning)
        return QColor(Qt::red);
    return SystemColour(QPalette::WindowText);
}

void TControlLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = rect();
    painter.fillRect(area, BackgroundColour());
    painter.setPen(TextColour());
    painter.setFont(font());
    // LayoutRow gives a label its natural width plus m_halfW, so the text is normally shown whole;
    // eliding covers a label that is narrower than its text.
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, shown);
    if (LabelEnabled && Focused && Selected) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = area;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

// The event is not passed on and stays accepted. Otherwise it would reach the box's own
// mousePressEvent, which would replace the selection just made with the row's end.
void TControlLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_box->LabelMouseDown(this);
}

// Qt delivers a press before the double-click, so LabelMouseDown has already selected the label
// when this runs.
void TControlLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_box->LabelDoubleClick(this);
}

// ---- ConditionScrollBox

ConditionScrollBox::ConditionScrollBox(QWidget* owner, int capacity, QWidget* placeholder, CDeviceConfig* config,
                                       bool modifier)
    : QScrollArea(placeholder ? placeholder->parentWidget() : owner), m_capacity(std::max(capacity, 0)),
      m_modifier(modifier), m_config(config), m_filer(config ? config->GetChannelListFiler() : nullptr)
{
    // m_filer came from the configuration, or is null along with it; comparison labels then get an
    // empty text. When a placeholder is given, its parent replaces the owner as the parent widget.
    Init(placeholder);
}

ConditionScrollBox::ConditionScrollBox(QWidget* owner, int capacity, QWidget* placeholder, CChannelListFiler* filer,
                                       bool modifier)
    : QScrollArea(placeholder ? placeholder->parentWidget() : owner), m_capacity(std::max(capacity, 0)),
      m_modifier(modifier), m_config(nullptr), m_filer(filer)
{
    // With no configuration IsWarning returns false, so labels in a box built this way do not turn
    // red.
    Init(placeholder);
}

ConditionScrollBox::~ConditionScrollBox() = default;

void ConditionScrollBox::Init(QWidget* placeholder)
{
    if (placeholder)
        setGeometry(placeholder->geometry());
    setWidget(new QWidget);
    // The content size is set by ResizeContent; a resizable widget would be stretched by the
    // scroll area instead.
    setWidgetResizable(false);
    widget()->setAutoFillBackground(false);
    viewport()->setBackgroundRole(QPalette::Base);
    setFocusPolicy(Qt::StrongFocus);
    const QFontMetrics metrics(font());
    m_halfW = metrics.horizontalAdvance(QLatin1Char('W')) / 2;
    // Integer arithmetic: a text height of 16 gives a label height of 20 and a pitch of 25, which
    // leaves 5 pixels between rows.
    m_labelHeight = metrics.boundingRect(QStringLiteral("Wy")).height() * 5 / 4;
    m_pitch = m_labelHeight * 5 / 4;
    // Must follow setWidget, because the label takes box->widget() as its parent. The label has
    // the kind And and stays out of m_rows, so it is neither counted nor saved as a comparison.
    m_insertion = new TControlLabel(this, TControlLabel::And, QString());
    m_insertion->hide();
    show();
}

// The configuration is preferred over the bare filer. AddComparison passes a local record, while
// EditLabel passes the Record inside the label.
std::unique_ptr<TFormConditionDetail> ConditionScrollBox::CreateEditor(COMPARISON* comparison, bool modifier,
                                                                       QWidget* owner)
{
    if (m_config)
        return std::make_unique<TFormConditionDetail>(owner, comparison, modifier, m_config);
    return std::make_unique<TFormConditionDetail>(owner, comparison, modifier, m_filer);
}

// Counts the labels afresh on each call, so there is no stored counter to keep in step with adding
// and removing.
int ConditionScrollBox::CountComparisons() const
{
    int count = 0;
    for (const auto& [row, labels] : m_rows)
        count += static_cast<int>(std::count_if(labels.begin(), labels.end(), [](const TControlLabel* label) {
            return label->LabelKind == TControlLabel::Comparison;
        }));
    return count;
}

// More than a getter: it also sets the Add button and the count text, and so is called after the
// number of comparisons changes. With a capacity of 20 and 3 comparisons it returns 17 and shows
// "17 comparisons available".
int ConditionScrollBox::GetAvailableCount()
{
    const int available = m_capacity - CountComparisons();
    if (m_add)
        m_add->setEnabled(available > 0);
    if (m_available) {
        if (available <= 0)
            m_available->setText(QStringLiteral("No more comparisons available"));
        else if (available == 1)
            m_available->setText(QStringLiteral("1 comparison available"));
        else
            m_available->setText(QStringLiteral("%1 comparisons available").arg(available));
    }
    return available;
}

// Stores the pointers and nothing else; the controls take their state at the next
// GetAvailableCount, UpdateButtons or UpdateState. Each of them may be null, as the places that
// use them test for it.
void ConditionScrollBox::SetControls(QAbstractButton* add, QAbstractButton* change, QAbstractButton* remove,
                                     QLabel* available)
{
    m_add = add;
    m_change = change;
    m_remove = remove;
    m_available = available;
}

// Appends a label at the row's end and creates the row if it does not exist yet. The comparison
// must not be null for the kind Comparison, whose text is formatted from it; the other kinds are
// called with null.
TControlLabel* ConditionScrollBox::AddLabel(int row, TControlLabel::Kind kind, const COMPARISON* comparison)
{
    QString text;
    if (kind == TControlLabel::RowNumber)
        text = QStringLiteral("%1.").arg(row + 1);
    else if (kind == TControlLabel::And)
        text = QStringLiteral("and");
    else if (m_filer)
        text = AnsiToUnicode(FormatComparisonText(*m_filer, *comparison, m_modifier));
    auto* label = new TControlLabel(this, kind, text);
    if (comparison)
        label->Record = *comparison;
    // Labels made after SetAppearance take over the state it stored.
    label->LabelEnabled = m_enabled;
    label->ReadOnly = m_readOnly;
    m_rows[row].push_back(label);
    LayoutRow(row);
    // A child created under a parent that is already visible stays hidden until it is shown.
    label->show();
    return label;
}

// Places the labels side by side, starting at x = 4. The width added to x already includes
// m_halfW: with m_halfW 5 and natural widths of 12 and 60, the first label covers 17 pixels from x
// = 4 and the second starts at x = 21.
void ConditionScrollBox::LayoutRow(int row)
{
    int x = 4;
    const int top = row * m_pitch + m_halfW;
    for (TControlLabel* label : m_rows[row]) {
        // Takes the natural size again, since the text may have changed since the last layout.
        label->adjustSize();
        label->setGeometry(x, top, label->width() + m_halfW, m_labelHeight);
        x += label->width();
    }
    ResizeContent();
}

// The height depends on the capacity and not on the rows in use: 10 rows at a pitch of 25 with
// m_halfW 5 need 255 pixels. The width follows the rightmost label. Neither gets smaller than the
// viewport, so the content fills it.
void ConditionScrollBox::ResizeContent()
{
    int width = viewport()->width();
    for (const auto& [row, labels] : m_rows)
        for (const TControlLabel* label : labels)
            width = std::max(width, label->geometry().right() + m_halfW);
    if (m_insertion->isVisible())
        width = std::max(width, m_insertion->geometry().right() + m_halfW);
    widget()->resize(width, std::max(m_capacity * m_pitch + m_halfW, viewport()->height()));
}

// Reads m_capacity entries, so the array must be at least that long. The labels are appended to
// what the rows hold, so the box should have no comparisons yet.
void ConditionScrollBox::LoadComparisons(const COMPARISON* comparisons)
{
    // Every row gets its number, even without comparisons, so that it can be selected and filled
    // later.
    for (int row = 0; row < m_capacity; ++row)
        if (m_rows.find(row) == m_rows.end())
            AddLabel(row, TControlLabel::RowNumber, nullptr);
    Select(0, nullptr);
    int row = -1;
    TControlLabel* first = nullptr;
    int firstRow = 0;
    for (int i = 0; i < m_capacity; ++i) {
        const COMPARISON& entry = comparisons[i];
        // An entry without a channel is an unused slot; it is skipped and does not end the list.
        if (entry.Channel <= 0)
            continue;
        // The first used entry opens row 0 whatever its NewRow says. Entries A, B with NewRow 0
        // and C with NewRow 1 give "1. A and B" and "2. C".
        if (row < 0 || entry.NewRow == 1) {
            if (row + 1 >= m_capacity)
                break;
            ++row;
        } else {
            AddLabel(row, TControlLabel::And, nullptr);
        }
        TControlLabel* label = AddLabel(row, TControlLabel::Comparison, &entry);
        if (!first) {
            first = label;
            firstRow = row;
        }
    }
    // With nothing loaded this is row 0 and null, which puts the insertion label behind "1.".
    Select(firstRow, first);
    GetAvailableCount();
}

// Leaves the labels unchanged, so it can be called repeatedly while the box stays open. The map is
// walked in ascending row order.
void ConditionScrollBox::SaveComparisons(COMPARISON* comparisons, std::int16_t* count) const
{
    ConditionRows rows;
    for (const auto& [row, labels] : m_rows) {
        // A row holding just its number still adds an empty entry, so positions in rows match the
        // displayed rows.
        rows.emplace_back();
        for (const TControlLabel* label : labels)
            if (label->LabelKind == TControlLabel::Comparison)
                rows.back().push_back(label->Record);
    }
    const int written = WriteConditionRows(rows, comparisons, m_capacity);
    if (count)
        *count = static_cast<std::int16_t>(written);
}

// Formats the texts again from the stored records, as needed when channel names have changed. The
// insertion label comes last because it is placed against the final position of the row's last
// label.
void ConditionScrollBox::Refresh()
{
    for (auto& [row, labels] : m_rows) {
        for (TControlLabel* label : labels)
            if (label->LabelKind == TControlLabel::Comparison && m_filer)
                label->setText(AnsiToUnicode(FormatComparisonText(*m_filer, label->Record, m_modifier)));
        LayoutRow(row);
    }
    PlaceInsertionLabel();
}

void ConditionScrollBox::RefreshAndNotify()
{
    // Stops a callback that leads back here from recursing: while OnRefresh runs, a nested call
    // returns at once.
    if (m_busy)
        return;
    Refresh();
    m_busy = true;
    if (OnRefresh)
        OnRefresh();
    m_busy = false;
}

// Returns -1 for null and for the insertion label, which is not kept in m_rows.
int ConditionScrollBox::RowOf(const TControlLabel* label) const
{
    for (const auto& [row, labels] : m_rows)
        if (std::find(labels.begin(), labels.end(), label) != labels.end())
            return row;
    return -1;
}

// Moves the cursor; a null label means the end of the row. Both fields are set first because the
// three helpers read them, and scrolling comes last because it needs the final label positions.
void ConditionScrollBox::Select(int row, TControlLabel* label)
{
    m_currentRow = row;
    m_selected = label;
    PlaceInsertionLabel();
    UpdateHighlights();
    UpdateButtons();
    if (m_insertion->isVisible())
        ensureWidgetVisible(m_insertion, 0, 0);
    else if (m_selected)
        ensureWidgetVisible(m_selected, 0, 0);
}

// The insertion label shows when no label is selected and the row has content. It reads "and ..."
// behind a comparison while there is capacity left; behind a bare row number, or in a full list,
// it is a blank highlighted cursor.
void ConditionScrollBox::PlaceInsertionLabel()
{
    auto it = m_rows.find(m_currentRow);
    if (m_selected || it == m_rows.end() || it->second.empty()) {
        m_insertion->hide();
        return;
    }
    const TControlLabel* last = it->second.back();
    const bool room = last->LabelKind == TControlLabel::Comparison && CountComparisons() < m_capacity;
    m_insertion->setText(room ? QStringLiteral("and ...") : QStringLiteral("    "));
    m_insertion->adjustSize();
    // QRect::right() is the last pixel inside the label, so 1 is added to start directly beside
    // it.
    m_insertion->setGeometry(last->geometry().right() + 1, last->y(), m_insertion->width() + m_halfW, m_labelHeight);
    m_insertion->Selected = true;
    m_insertion->Focused = hasFocus();
    m_insertion->show();
    // Runs after show(), because ResizeContent takes the insertion label into account only when it
    // is visible.
    ResizeContent();
}

// True when either channel of the comparison is reported as not available. An ID of 0 or less
// counts as unused and is not looked up.
bool ConditionScrollBox::IsWarning(const COMPARISON& comparison) const
{
    CDeviceConfigHelper* helper = m_config ? m_config->GetHelper() : nullptr;
    if (helper == nullptr)
        return false;
    return (comparison.Channel > 0 && !helper->IsChannelAvailable(comparison.Channel))
        || (comparison.Channel2 > 0 && !helper->IsChannelAvailable(comparison.Channel2));
}

// Copies the focus and selection state into the labels, which paint from their own fields.
// Comparing each with m_selected leaves at most one label in the rows selected.
void ConditionScrollBox::UpdateHighlights()
{
    const bool focused = hasFocus();
    for (auto& [row, labels] : m_rows) {
        for (TControlLabel* label : labels) {
            label->Focused = focused;
            label->Selected = label == m_selected;
            label->Warning = label->LabelKind == TControlLabel::Comparison && IsWarning(label->Record);
            label->update();
        }
    }
    m_insertion->Focused = focused;
    m_insertion->update();
}

void ConditionScrollBox::UpdateButtons()
{
    const bool comparison = m_selected && m_selected->LabelKind == TControlLabel::Comparison;
    if (m_change)
        m_change->setEnabled(comparison);
    if (m_remove)
        m_remove->setEnabled(comparison);
    if (m_add)
        m_add->setEnabled(m_capacity - CountComparisons() > 0);
}

// Brings the owner's controls and the label colours up to date without touching texts or layout.
void ConditionScrollBox::UpdateState()
{
    GetAvailableCount();
    UpdateHighlights();
    UpdateButtons();
}

// Changes the look alone; the widget's own enabled state, which LabelDoubleClick tests, is left as
// it is.
void ConditionScrollBox::SetAppearance(bool enabled, bool readOnly)
{
    m_enabled = enabled;
    m_readOnly = readOnly;
    QPalette palette = viewport()->palette();
    // BackgroundColour reads this Base colour back for unselected labels, so they blend with the
    // viewport.
    palette.setColor(QPalette::Base, !enabled || readOnly ? ButtonFaceColour() : WindowColour());
    palette.setColor(QPalette::WindowText, enabled ? SystemColour(QPalette::WindowText) : GrayTextColour());
    viewport()->setPalette(palette);
    for (auto& [row, labels] : m_rows)
        for (TControlLabel* label : labels) {
            label->LabelEnabled = enabled;
            label->ReadOnly = readOnly;
            label->update();
        }
    m_insertion->LabelEnabled = enabled;
    m_insertion->ReadOnly = readOnly;
    m_insertion->update();
}

void ConditionScrollBox::AddComparison()
{
    // m_currentRow is negative until LoadComparisons or a click has chosen a row.
    if (m_capacity - CountComparisons() < 1 || m_currentRow < 0)
        return;
    COMPARISON comparison = NewComparison();
    std::unique_ptr<TFormConditionDetail> editor = CreateEditor(&comparison, m_modifier, window());
    editor->setWindowTitle(QStringLiteral("Add Comparison"));
    if (ExecDialog(*editor) == QDialog::Accepted) {
        const auto& row = m_rows[m_currentRow];
        const bool hasComparison = std::any_of(row.begin(), row.end(), [](const TControlLabel* label) {
            return label->LabelKind == TControlLabel::Comparison;
        });
        // The first comparison of a row follows the number directly; an "and" is needed from the
        // second one on.
        if (hasComparison)
            AddLabel(m_currentRow, TControlLabel::And, nullptr);
        TControlLabel* label = AddLabel(m_currentRow, TControlLabel::Comparison, &comparison);
        Select(m_currentRow, label);
        GetAvailableCount();
    }
    // Tested outside the accepted branch, because the channel list can have changed even though
    // the dialog was cancelled.
    if (editor->ChannelListChanged())
        RefreshAndNotify();
}

void ConditionScrollBox::EditLabel(TControlLabel* label)
{
    // Tested before the kind: the insertion label is an And, which the next check would turn away.
    if (label == m_insertion) {
        AddComparison();
        return;
    }
    if (!label || label->LabelKind != TControlLabel::Comparison)
        return;
    std::unique_ptr<TFormConditionDetail> editor = CreateEditor(&label->Record, m_modifier, window());
    const bool ok = ExecDialog(*editor) == QDialog::Accepted;
    // A changed channel list can alter any text, so all rows are formatted again; otherwise this
    // label and its row are enough.
    if (editor->ChannelListChanged()) {
        RefreshAndNotify();
    } else if (ok && m_filer) {
        label->setText(AnsiToUnicode(FormatComparisonText(*m_filer, label->Record, m_modifier)));
        LayoutRow(RowOf(label));
    }
    // Selecting the label again recomputes its warning colour for the channels now in the record.
    if (ok)
        Select(RowOf(label), label);
}

// With the cursor at a row's end this adds a comparison; with neither a selection nor a visible
// insertion label, EditLabel gets null and does nothing.
void ConditionScrollBox::ChangeComparison()
{
    EditLabel(m_selected ? m_selected : m_insertion->isVisible() ? m_insertion : nullptr);
}

void ConditionScrollBox::RemoveComparison()
{
    QString question = QStringLiteral("Are you sure you want to remove the selected comparison ?");
    if (m_selected && m_selected->LabelKind == TControlLabel::Comparison && !m_selected->text().trimmed().isEmpty())
        question = QStringLiteral("Are you sure you want to remove the comparison '") + m_selected->text().trimmed()
            + QStringLiteral("' ?");
    const QWidget* active = QApplication::activeWindow();
    // MB_DEFBUTTON2 makes No the default answer, so a stray Enter removes nothing.
    if (ShowMessageBox(question, active ? active->windowTitle() : window()->windowTitle(),
                       MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2)
        != IDYES)
        return;
    if (!m_selected || m_selected->LabelKind != TControlLabel::Comparison)
        return;
    // Looked up before the label is deleted, since RowOf searches for the pointer.
    const int row = RowOf(m_selected);
    auto& labels = m_rows[row];
    auto at = std::find(labels.begin(), labels.end(), m_selected);
    std::size_t index = static_cast<std::size_t>(at - labels.begin());
    auto take = [&labels](std::size_t i) {
        delete labels[i];
        labels.erase(labels.begin() + static_cast<std::ptrdiff_t>(i));
    };
    take(index);
    // One "and" goes with the comparison, the one before it if there is one. From "1. A and B and
    // C", removing B also takes the "and" after A and leaves "1. A and C"; removing A takes the
    // "and" behind it and leaves "1. B and C".
    if (index > 0 && labels[index - 1]->LabelKind == TControlLabel::And) {
        take(index - 1);
        --index;
    } else if (index < labels.size()) {
        take(index); // the "and" before the next comparison
    }
    // The pointer still names the deleted label and must not be read again.
    m_selected = nullptr;
    LayoutRow(row);
    TControlLabel* before = nullptr;
    // Searches leftwards from the gap: after removing B the cursor goes to A. After removing the
    // row's first comparison nothing is found, and the cursor goes to the row's end.
    for (std::size_t i = index; i-- > 0;)
        if (labels[i]->LabelKind == TControlLabel::Comparison) {
            before = labels[i];
            break;
        }
    Select(row, before);
    GetAvailableCount();
}

void ConditionScrollBox::LabelMouseDown(TControlLabel* label)
{
    // RowOf cannot find the insertion label, which belongs to the current row. A click on a number
    // or an "and" selects the row's end.
    const int row = label == m_insertion ? m_currentRow : RowOf(label);
    if (row < 0)
        return;
    Select(row, label->LabelKind == TControlLabel::Comparison && label != m_insertion ? label : nullptr);
    setFocus(Qt::MouseFocusReason);
}

void ConditionScrollBox::LabelDoubleClick(TControlLabel* label)
{
    if (!isEnabled())
        return;
    EditLabel(label);
}

void ConditionScrollBox::keyPressEvent(QKeyEvent* event)
{
    if (m_currentRow < 0) {
        QScrollArea::keyPressEvent(event);
        return;
    }
    const auto& labels = m_rows[m_currentRow];
    // Null for an index outside the row and for a label that is not a comparison, so the loops
    // below step over each "and".
    auto comparisonAt = [&labels](std::ptrdiff_t i) -> TControlLabel* {
        if (i < 0 || i >= static_cast<std::ptrdiff_t>(labels.size()))
            return nullptr;
        return labels[static_cast<std::size_t>(i)]->LabelKind == TControlLabel::Comparison
            ? labels[static_cast<std::size_t>(i)]
            : nullptr;
    };
    const std::ptrdiff_t at = m_selected ? std::find(labels.begin(), labels.end(), m_selected) - labels.begin() : -1;
    switch (event->key()) {
    // In "1. A and B" the key goes from the row's end to B, then to A. With nothing further left,
    // it scrolls back so that the row number comes into view.
    case Qt::Key_Left: {
        TControlLabel* found = nullptr;
        if (m_selected) {
            for (std::ptrdiff_t i = at - 1; i >= 0 && !found; --i)
                found = comparisonAt(i);
        } else if (!labels.empty()) {
            found = comparisonAt(static_cast<std::ptrdiff_t>(labels.size()) - 1);
        }
        if (found)
            Select(m_currentRow, found);
        else
            horizontalScrollBar()->setValue(0);
        return;
    }
    case Qt::Key_Right: {
        if (!m_selected)
            return;
        TControlLabel* found = nullptr;
        for (std::ptrdiff_t i = at + 1; i < static_cast<std::ptrdiff_t>(labels.size()) && !found; ++i)
            found = comparisonAt(i);
        // Past the last comparison found is null, which moves the cursor to the row's end.
        Select(m_currentRow, found);
        return;
    }
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int row = m_currentRow + (event->key() == Qt::Key_Up ? -1 : 1);
        if (row < 0 || row >= m_capacity) {
            QApplication::beep();
            return;
        }
        TControlLabel* first = nullptr;
        for (TControlLabel* label : m_rows[row])
            if (label->LabelKind == TControlLabel::Comparison) {
                first = label;
                break;
            }
        // A row without comparisons is brought into view by its number, before Select shows the
        // insertion label there.
        if (!first && !m_rows[row].empty())
            ensureWidgetVisible(m_rows[row].front(), 0, 0);
        Select(row, first);
        return;
    }
    default:
        QScrollArea::keyPressEvent(event);
    }
}

void ConditionScrollBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_capacity > 0) {
        // Converts from viewport to content coordinates and takes off the top margin. With a pitch
        // of 25, m_halfW 5 and a scroll position of 50, a click at y = 30 gives 75 and so row 3.
        // The clamp sends clicks above or below the rows to the first or last one.
        const int y = static_cast<int>(event->position().y()) + verticalScrollBar()->value() - m_halfW;
        const int row = std::clamp(y / std::max(m_pitch, 1), 0, m_capacity - 1);
        Select(row, nullptr);
        setFocus(Qt::MouseFocusReason);
    }
    QScrollArea::mousePressEvent(event);
}

void ConditionScrollBox::focusInEvent(QFocusEvent* event)
{
    QScrollArea::focusInEvent(event);
    // hasFocus() already gives the new state here, so the selected label changes to its focused
    // colours.
    UpdateHighlights();
}

void ConditionScrollBox::focusOutEvent(QFocusEvent* event)
{
    QScrollArea::focusOutEvent(event);
    UpdateHighlights();
}
