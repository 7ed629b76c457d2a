#pragma once

#include "app/dialogs/setup_dialog.h"
#include "details/details_collection.h"

#include <array>
#include <cstdint>
#include <memory>

class CListViewFormState;
class QAction;
class QMenu;
class QTreeWidgetItem;
class TListView;
class TStdButton;

// Lists every stored venue or vehicle and lets the user add, import, edit
// and remove them. All changes go to a working copy of the stored collection
// and reach the records and their files only at OK.
class TFormDetailsFileManager : public TSetupDialog {
    Q_OBJECT
public:
    // The venue manager; the venue (may be null) is selected.
    TFormDetailsFileManager(QWidget* owner, CVenue* venue);
    // The vehicle manager; serialNumber is the logger's, 0 for none.
    TFormDetailsFileManager(QWidget* owner, CVehicle* vehicle, std::uint32_t serialNumber);
    ~TFormDetailsFileManager() override;

    // After OK in venue mode: the stored venue of the row selected then, or null.
    CVenue* GetSelectedVenue() const;

    TListView* ListView;
    TStdButton* ButtonNew;
    TStdButton* ButtonImport;
    TStdButton* ButtonEdit;
    TStdButton* ButtonDelete;
    QMenu* PopupMenu1;
    QAction* MenuItemEdit;
    QAction* MenuItemDelete;
    TStdButton* ButtonOk;
    TStdButton* ButtonCancel;
    TStdButton* ButtonHelp;

    // serial: given to the vehicle editor, preset in a new vehicle.
    void New(std::uint32_t serial = 0);
    void Import();
    void EditSelected();
    void DeleteSelected();
    void ListViewColumnClick(int column);
    void ListViewContextPopup(const QPoint& position);
    void ButtonOkClick();
    // Below 0 the first row sorts before the second.
    int ListViewCompare(const QTreeWidgetItem& first, const QTreeWidgetItem& second) const;

    static constexpr int kVenues = 1;
    static constexpr int kVehicles = 2;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

public:
    void FormClose(bool ok) override;

private:
    TFormDetailsFileManager(QWidget* owner, int kind);
    void Build();
    void FormShow() override;
    void Layout();
    void RunSetup();
    void FillList();
    void WriteRow(QTreeWidgetItem& item, CDetailsFile& record) const;
    void SortRows();
    void UpdateButtons();
    void SelectRow(int index);
    CDetailsFile* SelectedRecord() const;
    int RowOf(const CDetailsFile* record) const;
    int RecordCount() const;
    bool ImportFolder(const std::string& subfolder);
    void TellNothingImported(const std::string& region);

    int m_kind;
    std::unique_ptr<CVenueVect> m_venues;
    std::unique_ptr<CVehicleVect> m_vehicles;
    CDetailsFile* m_selection = nullptr;
    std::uint32_t m_serialNumber = 0;
    int m_sortColumn = 0;
    std::array<bool, 6> m_sortDescending{};
};
