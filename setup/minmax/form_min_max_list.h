#pragma once

#include "app/dialogs/setup_dialog.h"
#include "setup/minmax/min_max_section.h"

class CDeviceConfig;
class QPushButton;
class QTableWidget;

// The list window of the running min/max entries or of the tell-tales: a
// grid of numbered rows over a copy of the whole section, Change and Clear
// on the current row, and OK writing the copy back.
class CMinMaxListForm : public TSetupDialog {
    Q_OBJECT
public:
    ~CMinMaxListForm() override;

    void ButtonChangeClick();
    void ButtonClearClick();
    void ButtonOkClick();
    void FillGrid();

    // The grid row (1 to the number of entries) Change and Clear act on.
    void SelectRow(int row);

    const MIN_MAX_SECTION& Section() const { return m_section; }

    QTableWidget* StringGrid;
    QPushButton* ButtonChange;
    QPushButton* ButtonClear;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;

protected:
    CMinMaxListForm(QWidget* owner, CDeviceConfig* config, const QString& caption, int helpContext, int entries);

    struct Row {
        std::int16_t Input;
        std::int16_t Output;
        std::int16_t Type;
    };
    virtual Row RowOf(int entry) const = 0;
    virtual QString TypeName(std::int16_t type) const = 0;
    virtual void ClearEntry(int entry) = 0;
    virtual void UpdateCount() = 0;
    // Runs the detail window on the entry; true when the grid needs refilling.
    virtual bool EditEntry(int entry) = 0;

    void OkRequested() override { ButtonOkClick(); }

    CDeviceConfig* m_config; // not owned
    MIN_MAX_SECTION m_section;

private:
    int CurrentEntry() const;

    int m_entries;
};

class TFormMinMax : public CMinMaxListForm {
    Q_OBJECT
public:
    TFormMinMax(QWidget* owner, CDeviceConfig* config);

protected:
    Row RowOf(int entry) const override;
    QString TypeName(std::int16_t type) const override;
    void ClearEntry(int entry) override;
    void UpdateCount() override;
    bool EditEntry(int entry) override;
};

class TFormSetupTelltales : public CMinMaxListForm {
    Q_OBJECT
public:
    TFormSetupTelltales(QWidget* owner, CDeviceConfig* config);

protected:
    Row RowOf(int entry) const override;
    QString TypeName(std::int16_t type) const override;
    void ClearEntry(int entry) override;
    void UpdateCount() override;
    bool EditEntry(int entry) override;
};
