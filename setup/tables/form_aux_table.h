#pragma once

#include "app/dialogs/setup_dialog.h"
#include "device/ident_change_scope.h"
#include "setup/tables/aux_table_records.h"

#include <QIcon>
#include <QList>

class CDeviceConfig;
class CListViewFormState;
class QLabel;
class QPushButton;
class QTabWidget;
class TListView;

// The 2D and 3D auxiliary tables of the configuration on two tabs, over a
// private copy of the whole section that OK writes back. Table slots are kept
// packed from the first one; the counts are computed from the slots.
class TFormAuxTable : public TSetupDialog {
    Q_OBJECT
public:
    TFormAuxTable(QWidget* owner, CDeviceConfig* config);
    ~TFormAuxTable() override;

    bool FormCloseQuery() override;
    void ButtonOkClick();
    void ButtonAdd2DClick() { Add(m_kinds[0]); }
    void ButtonAdd3DClick() { Add(m_kinds[1]); }
    void ButtonEdit2DClick() { Edit(m_kinds[0]); }
    void ButtonEdit3DClick() { Edit(m_kinds[1]); }
    void ButtonRemove2DClick() { Remove(m_kinds[0]); }
    void ButtonRemove3DClick() { Remove(m_kinds[1]); }
    void ButtonRemoveAll2DClick() { RemoveAll(m_kinds[0]); }
    void ButtonRemoveAll3DClick() { RemoveAll(m_kinds[1]); }
    void ButtonMoveUp2DClick() { Move(m_kinds[0], -1); }
    void ButtonMoveUp3DClick() { Move(m_kinds[1], -1); }
    void ButtonMoveDown2DClick() { Move(m_kinds[0], 1); }
    void ButtonMoveDown3DClick() { Move(m_kinds[1], 1); }

    const AUX_TABLES& Section() const { return m_section; }

    QTabWidget* PageControl1;
    QWidget* TabSheet2D;
    QWidget* TabSheet3D;
    TListView* ListView2DTables;
    TListView* ListView3DTables;
    QLabel* LabelTableSpace2D;
    QLabel* LabelTableSpace3D;
    QPushButton* ButtonAdd2D;
    QPushButton* ButtonAdd3D;
    QPushButton* ButtonEdit2D;
    QPushButton* ButtonEdit3D;
    QPushButton* ButtonRemove2D;
    QPushButton* ButtonRemove3D;
    QPushButton* ButtonRemoveAll2D;
    QPushButton* ButtonRemoveAll3D;
    QPushButton* ButtonMoveUp2D;
    QPushButton* ButtonMoveUp3D;
    QPushButton* ButtonMoveDown2D;
    QPushButton* ButtonMoveDown3D;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;

protected:
    void OkRequested() override { ButtonOkClick(); }
    void FormClose(bool ok) override;

private:
    // The controls of one kind's tab; Is3D tells which slots they show.
    struct Kind {
        bool Is3D = false;
        QWidget* Page = nullptr;
        TListView* List = nullptr;
        QLabel* Summary = nullptr;
        QPushButton* Add = nullptr;
        QPushButton* Edit = nullptr;
        QPushButton* Remove = nullptr;
        QPushButton* RemoveAll = nullptr;
        QPushButton* MoveUp = nullptr;
        QPushButton* MoveDown = nullptr;
    };
    QWidget* MakePage(Kind& kind, const QString& suffix);

    std::int16_t& Count(const Kind& kind);
    std::int16_t OutputOf(const Kind& kind, int slot) const;
    void ZeroSlot(const Kind& kind, int slot);
    void Compact(const Kind& kind);
    void FillList(const Kind& kind);
    void SetRow(const Kind& kind, int row, int slot);
    void ShowSummary(const Kind& kind);
    void UpdateButtons(const Kind& kind);
    int SelectedSlot(const Kind& kind) const;
    void SelectSlot(const Kind& kind, int slot, QWidget* keepFocused);
    // Runs the kind's editor on the record; true on OK. Changed tells whether
    // the channel dictionary was edited meanwhile.
    bool RunEditor(const Kind& kind, void* record, bool& changed);
    std::uint8_t* SlotBytes(const Kind& kind, int slot);
    static std::size_t RecordBytes(const Kind& kind);
    // True when the table's output may be cleared (asking when functions read it).
    bool MayClear(std::int16_t output);
    void Add(Kind& kind);
    void Edit(Kind& kind);
    void Remove(Kind& kind);
    void RemoveAll(Kind& kind);
    void Move(Kind& kind, int step);

    CDeviceConfig* m_config; // not owned
    AUX_TABLES m_section;
    Kind m_kinds[2];
    QList<QIcon> m_images;
    CIdentChangeScope m_identChanges;
};
