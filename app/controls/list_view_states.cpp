/*
 * Remembers, per window name, how a list window was left: sort order, selection, folders, window
 * rectangle and column widths. CListViewFormStates hands out one state per name, and a new state
 * loads itself from the registry at once. Save writes back sort, selection and folders, while
 * rectangle and widths are held in memory only. The getters return false and leave their output
 * arguments untouched when nothing is remembered.
 */
#include "app/controls/list_view_states.h"

#include "app/controls/list_view.h"
#include "foundation/registry_keys.h"
#include "platform/registry.h"

#include <QHeaderView>
#include <QWidget>

namespace {

// Load and Save share these names; changing one cuts off the values already stored under it.
const char* const kSortColumn = "Sort Column";
const char* const kSortDirection = "Sort Direction";
const char* const kSelection = "Selection";
const char* const kSelectionType = "Selection Type";
const char* const kImportPath = "Import Path";
const char* const kExportPath = "Export Path";

// Guards the fixed width array: columns from MaxColumns up are ignored on writing and reported as
// unknown on reading.
bool IsColumnIndex(std::int32_t column)
{
    return column >= 0 && column < CListViewFormState::MaxColumns;
}

// Zero until the window system has framed the window, which it does only
// once the window is on the screen.
QMargins FrameMargins(const QWidget& window)
{
    // QRect's right and bottom lie one below the true edge in both rectangles, so the difference
    // is still exact. A frame starting at 100 around a client area starting at 108 gives a left
    // margin of 8.
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                    frame.bottom() - client.bottom());
}

} // namespace

CListViewFormState::CListViewFormState(const QString& name)
    : m_name(name), m_registryKey(QStringLiteral("Dash Preferences\\") + name)
{
    // -1 marks a column without a remembered width.
    m_columnWidths.fill(-1);
    // A failed load is no error here: the state just starts with nothing remembered.
    Load();
}

bool CListViewFormState::Load()
{
    TRegistry reg;
    OpenVendorUserKey(reg);
    if (!reg.OpenKeyReadOnly(m_registryKey))
        return false;
    // Sort column and direction count only as a pair. With the direction missing, m_sortSet stays
    // false and GetSort reports nothing.
    if (reg.ValueExists(kSortColumn)) {
        m_sortColumn = reg.ReadInteger(kSortColumn);
        if (reg.ValueExists(kSortDirection)) {
            m_sortDirection = reg.ReadInteger(kSortDirection) != 0;
            m_sortSet = true;
        }
    }
    // The selection follows the same rule: without its type it is not offered.
    if (reg.ValueExists(kSelection)) {
        m_selection = reg.ReadString(kSelection);
        if (reg.ValueExists(kSelectionType)) {
            m_selectionType = reg.ReadInteger(kSelectionType);
            m_selectionSet = true;
        }
    }
    if (reg.ValueExists(kImportPath))
        m_importPath = reg.ReadString(kImportPath);
    if (reg.ValueExists(kExportPath))
        m_exportPath = reg.ReadString(kExportPath);
    reg.CloseKey();
    return true;
}

bool CListViewFormState::Save()
{
    TRegistry reg;
    OpenVendorUserKey(reg);
    if (!reg.OpenKey(m_registryKey, true))
        return false;
    // Parts that were never set are skipped, so values already in the registry are not overwritten
    // with defaults.
    if (m_sortSet) {
        reg.WriteInteger(kSortColumn, m_sortColumn);
        reg.WriteInteger(kSortDirection, m_sortDirection ? 1 : 0);
    }
    if (m_selectionSet) {
        reg.WriteString(kSelection, m_selection);
        reg.WriteInteger(kSelectionType, m_selectionType);
    }
    // An empty folder means none is known; it is not written and does not erase a stored one.
    if (!m_importPath.isEmpty())
        reg.WriteString(kImportPath, m_importPath);
    if (!m_exportPath.isEmpty())
        reg.WriteString(kExportPath, m_exportPath);
    reg.CloseKey();
    return true;
}

void CListViewFormState::SetSort(std::int32_t column, bool direction)
{
    m_sortColumn = column;
    m_sortDirection = direction;
    m_sortSet = true;
}

bool CListViewFormState::GetSort(std::int32_t& column, bool& direction) const
{
    if (!m_sortSet)
        return false;
    column = m_sortColumn;
    direction = m_sortDirection;
    return true;
}

void CListViewFormState::SetSelection(const QString& selection, std::int32_t selectionType)
{
    m_selection = selection;
    m_selectionType = selectionType;
    m_selectionSet = true;
}

bool CListViewFormState::GetSelection(QString& selection, std::int32_t& selectionType) const
{
    if (!m_selectionSet)
        return false;
    selection = m_selection;
    selectionType = m_selectionType;
    return true;
}

void CListViewFormState::SaveWindowRect(const QWidget* window)
{
    if (!window)
        return;
    const QRect frame = window->frameGeometry();
    // Right and bottom are computed as left plus width and top plus height, because QRect::right()
    // would be one short. A frame at 100 that is 400 wide ends at 500.
    SetWindowRect({frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()});
    // Must follow SetWindowRect, which resets the margins.
    m_frame = FrameMargins(*window);
}

void CListViewFormState::SetWindowRect(const WindowRect& rect)
{
    m_windowRect = rect;
    // A rectangle given from outside comes without known margins; keeping those of an earlier
    // window would misplace the client area.
    m_frame = QMargins();
    m_rectSet = true;
}

bool CListViewFormState::GetWindowRect(WindowRect& rect) const
{
    if (!m_rectSet)
        return false;
    rect = m_windowRect;
    return true;
}

bool CListViewFormState::RestoreWindowRect(QWidget* form) const
{
    if (!m_rectSet || !form)
        return false;
    // The rectangle includes the frame; the window is placed by its client area,
    // whose position means the same before and after the window is shown.
    const QMargins known = FrameMargins(*form);
    // A window not yet on the screen has zero margins, so those noted when the rectangle was saved
    // are used instead.
    const QMargins frame = known.isNull() ? m_frame : known;
    const QRect outer(m_windowRect.left, m_windowRect.top, m_windowRect.Width(), m_windowRect.Height());
    // An outer rectangle at 100, 100 of 500 x 400 with margins 8, 31, 8 and 8 puts the client area
    // at 108, 131 with 484 x 361.
    form->setGeometry(outer.marginsRemoved(frame));
    return true;
}

void CListViewFormState::SetColumnWidth(std::int32_t column, std::int32_t width)
{
    if (IsColumnIndex(column))
        m_columnWidths[static_cast<std::size_t>(column)] = width;
}

bool CListViewFormState::GetColumnWidth(std::int32_t column, std::int32_t& width) const
{
    if (!IsColumnIndex(column) || m_columnWidths[static_cast<std::size_t>(column)] == -1)
        return false;
    width = m_columnWidths[static_cast<std::size_t>(column)];
    return true;
}

void CListViewFormState::SaveColumnWidths(const TListView* listView)
{
    if (!listView)
        return;
    // SetColumnWidth drops columns beyond the array, so a wider list does no harm.
    for (int column = 0; column < listView->columnCount(); ++column)
        SetColumnWidth(column, listView->columnWidth(column));
}

// True only if every column had a remembered width. Known widths are applied even when the result
// is false, so a caller that then sets defaults replaces them too.
bool CListViewFormState::RestoreColumnWidths(TListView* listView) const
{
    if (!listView)
        return false;
    bool all = true;
    for (int column = 0; column < listView->columnCount(); ++column) {
        std::int32_t width = 0;
        if (GetColumnWidth(column, width))
            listView->setColumnWidth(column, width);
        else
            all = false;
    }
    return all;
}

bool CListViewFormState::GetImportPath(QString& folder) const
{
    // The path itself serves as the flag: empty means nothing is remembered.
    if (m_importPath.isEmpty())
        return false;
    folder = m_importPath;
    return true;
}

bool CListViewFormState::GetExportPath(QString& folder) const
{
    if (m_exportPath.isEmpty())
        return false;
    folder = m_exportPath;
    return true;
}

CListViewFormStates& CListViewFormStates::Instance()
{
    // Created on the first call and kept until the program ends.
    static CListViewFormStates instance;
    return instance;
}

// The same name gives the same state, so windows opened again find what was left there. Names are
// compared case-sensitively.
CListViewFormState* CListViewFormStates::GetState(const QString& name)
{
    for (const auto& state : m_states) {
        if (state->GetName() == name)
            return state.get();
    }
    // Each state has its own allocation, so pointers handed out earlier stay valid when the vector
    // grows. The collection owns the states; callers must not delete them.
    m_states.push_back(std::make_unique<CListViewFormState>(name));
    return m_states.back().get();
}
