#pragma once

#include "platform/window_placement.h"

#include <QMargins>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QWidget;
class TListView;

// What one list window remembers under its form name: sort, last selection
// and last import and export folders survive a restart (in the user's
// "Dash Preferences" key under the vendor key); the window rectangle and the
// column widths last for the run only.
class CListViewFormState {
public:
    static constexpr int MaxColumns = 100;

    // Loads the stored part at once; a vendor key that cannot be opened
    // raises Exception "Cannot access vendor registry key".
    explicit CListViewFormState(const QString& name);

    const QString& GetName() const { return m_name; }

    // False, with nothing changed, when the state's key does not exist.
    bool Load();
    // Writes only what is set (paths only when not empty); never deletes a
    // value. False when the key cannot be opened or created.
    bool Save();

    void SetSort(std::int32_t column, bool direction);
    bool GetSort(std::int32_t& column, bool& direction) const;
    void SetSelection(const QString& selection, std::int32_t selectionType);
    bool GetSelection(QString& selection, std::int32_t& selectionType) const;

    // Screen coordinates with the window frame included. Saving also keeps
    // the frame's size, which a window being shown does not know yet; a
    // rectangle that was only set has no frame of its own.
    void SaveWindowRect(const QWidget* window);
    void SetWindowRect(const WindowRect& rect);
    bool GetWindowRect(WindowRect& rect) const;
    // The form's frame then covers the rectangle: it takes the frame the form
    // knows, else the one kept when the rectangle was saved.
    bool RestoreWindowRect(QWidget* form) const;

    // Columns 0 to 99 only; -1 is no width.
    void SetColumnWidth(std::int32_t column, std::int32_t width);
    bool GetColumnWidth(std::int32_t column, std::int32_t& width) const;
    void SaveColumnWidths(const TListView* listView);
    // True when every column of the list got a stored width.
    bool RestoreColumnWidths(TListView* listView) const;

    void SetImportPath(const QString& folder) { m_importPath = folder; }
    void SetExportPath(const QString& folder) { m_exportPath = folder; }
    bool GetImportPath(QString& folder) const;
    bool GetExportPath(QString& folder) const;

private:
    QString m_name;
    QString m_registryKey;
    std::int32_t m_sortColumn = 0;
    bool m_sortDirection = false;
    QString m_selection;
    std::int32_t m_selectionType = 0;
    WindowRect m_windowRect;
    QMargins m_frame;
    std::array<std::int32_t, MaxColumns> m_columnWidths;
    QString m_importPath;
    QString m_exportPath;
    bool m_selectionSet = false;
    bool m_rectSet = false;
    bool m_sortSet = false;
};

// The program's list window states, each created and loaded the first time
// its name is asked for and kept to the end of the program; nothing is
// written when the program ends.
class CListViewFormStates {
public:
    static CListViewFormStates& Instance();

    // Names compare exactly. A new state that fails to load raises and is not kept.
    CListViewFormState* GetState(const QString& name);

private:
    CListViewFormStates() = default;

    std::vector<std::unique_ptr<CListViewFormState>> m_states;
};
