/*
 * Shows the running min/max entries or the tell-tales as a numbered grid and lets the user change
 * or clear one row at a time. The base class owns the window, the buttons and a copy of the whole
 * section; each derived class says which array of that copy its rows come from. Change opens a
 * detail window on one entry of the copy, Clear zeroes one, and both then refill the grid. The
 * configuration gets the section on OK, after the entry count is brought up to date, so Cancel
 * drops the edits to the copy.
 */
#include "setup/minmax/form_min_max_list.h"

#include "app/channels/channel_assignment.h"
#include "app/channels/dialog_buttons.h"
#include "app/dialogs/dialog_seam.h"
#include "config/document/device_config_helper.h"
#include "device/device_config.h"
#include "device/image_restore_point.h"
#include "foundation/grid_helpers.h"
#include "foundation/prompt.h"
#include "setup/minmax/min_max_detail.h"
#include "setup/minmax/telltales_detail.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cstring>

namespace {

// Lets ShowChannelName fill a temporary edit field and takes the text from it, so a grid cell
// reads the same as a channel field showing that ID.
QString ChannelText(CDeviceConfig* config, std::int16_t id)
{
    QLineEdit field;
    ShowChannelName(config, &field, id);
    return field.text();
}

} // namespace

// Builds the window and the header row but leaves the entry rows empty: they need RowOf, which is
// pure virtual here and can't be called until the derived constructor runs.
CMinMaxListForm::CMinMaxListForm(QWidget* owner, CDeviceConfig* config, const QString& caption, int helpContext,
                                 int entries)
    : TSetupDialog(owner, helpContext), m_config(config), m_section(minmax_section::Read(config)),
      m_entries(entries)
{
    EditConfiguration(m_config);
    setWindowTitle(caption);
    // One row more than there are entries, because row 0 is the header. Entry n therefore sits on
    // row n, and the row number serves as the entry number throughout.
    StringGrid = new QTableWidget(entries + 1, 4, this);
    StringGrid->setObjectName(QStringLiteral("StringGrid"));
    StringGrid->setAccessibleName(caption);
    StringGrid->horizontalHeader()->hide();
    StringGrid->verticalHeader()->hide();
    StringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    SetGridFixedRows(*StringGrid, 1);
    StringGrid->setColumnWidth(0, 60);
    StringGrid->setColumnWidth(1, 170);
    StringGrid->setColumnWidth(2, 170);
    StringGrid->setColumnWidth(3, 70);
    StringGrid->setMinimumSize(490, 320);

    ButtonChange = MakeDialogButton(QStringLiteral("&Change"), "ButtonChange", this);
    ButtonClear = MakeDialogButton(QStringLiteral("Cl&ear"), "ButtonClear", this);
    ButtonOk = MakeDialogButton(QStringLiteral("OK"), "ButtonOk", this);
    ButtonOk->setDefault(true);
    ButtonCancel = MakeDialogButton(QStringLiteral("Cancel"), "ButtonCancel", this);
    ButtonHelp = MakeDialogButton(QStringLiteral("&Help"), "ButtonHelp", this);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {ButtonChange, ButtonClear})
        buttons->addWidget(button);
    buttons->addStretch();
    for (QPushButton* button : {ButtonOk, ButtonCancel, ButtonHelp})
        buttons->addWidget(button);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(StringGrid, 1);
    layout->addLayout(buttons);

    connect(ButtonChange, &QPushButton::clicked, this, [this] { ButtonChangeClick(); });
    connect(StringGrid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        // Row 0 is the header, so a double click there opens nothing.
        if (row >= 1)
            ButtonChangeClick();
    });
    connect(ButtonClear, &QPushButton::clicked, this, [this] { ButtonClearClick(); });
    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });

    if (m_config != nullptr)
        m_config->BeginIdentChanges();
    const QStringList header {QStringLiteral("Number"), QStringLiteral("Input Channel"),
                              QStringLiteral("Output Channel"), QStringLiteral("Type")};
    for (int column = 0; column < header.size(); ++column)
        SetGridCell(*StringGrid, column, 0, header.at(column));
    // Starts on the first entry, so Change and Clear have a row to act on at once.
    SelectRow(1);
}

CMinMaxListForm::~CMinMaxListForm() = default;

// Rewrites the rows from the section copy, so it can be called after any edit. It doesn't touch
// the current row.
void CMinMaxListForm::FillGrid()
{
    for (int entry = 1; entry <= m_entries; ++entry) {
        const Row row = RowOf(entry);
        SetGridCell(*StringGrid, 0, entry, QString::number(entry));
        SetGridCell(*StringGrid, 1, entry, ChannelText(m_config, row.Input));
        SetGridCell(*StringGrid, 2, entry, ChannelText(m_config, row.Output));
        // Type 0 means Min, so a zeroed entry would read as Min. The type is shown just for rows
        // with an input channel.
        SetGridCell(*StringGrid, 3, entry, row.Input > 0 ? TypeName(row.Type) : QString());
    }
}

void CMinMaxListForm::SelectRow(int row)
{
    StringGrid->setCurrentCell(row, 0);
}

int CMinMaxListForm::CurrentEntry() const
{
    const int row = StringGrid->currentRow();
    // Returns 0 when the header is current or when there is no current row (-1). Callers take 0 as
    // nothing to do, which keeps entry - 1 from going below the array.
    return row >= 1 && row <= m_entries ? row : 0;
}

void CMinMaxListForm::ButtonChangeClick()
{
    const int entry = CurrentEntry();
    if (entry != 0 && EditEntry(entry))
        FillGrid();
}

void CMinMaxListForm::ButtonClearClick()
{
    const int entry = CurrentEntry();
    if (entry == 0)
        return;
    const QString question = QStringLiteral("Are you sure you want to remove all settings for entry %1 ?").arg(entry);
    // MB_DEFBUTTON2 makes No the default, so pressing Enter by reflex keeps the entry.
    if (ShowMessageBox(question, windowTitle(), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
        return;
    // The output's ident has to go before ClearEntry, which zeroes the ID that RowOf reads here.
    if (m_config != nullptr)
        m_config->RemoveIdent(RowOf(entry).Output);
    ClearEntry(entry);
    FillGrid();
}

void CMinMaxListForm::ButtonOkClick()
{
    // Changing and clearing entries leave the stored count alone, so it is recomputed before the
    // section is written.
    UpdateCount();
    // The channel count check may keep the window open after the write.
    CImageRestorePoint before(m_config);
    minmax_section::Write(m_config, m_section);
    if (!FormCloseQuery()) {
        // Puts the configuration back as it was before the write. The edits stay in m_section, so
        // the user can go on and press OK again.
        before.Restore();
        return;
    }
    CloseAccepted();
}

TFormMinMax::TFormMinMax(QWidget* owner, CDeviceConfig* config)
    : CMinMaxListForm(owner, config, QStringLiteral("Running Min / Max Setup"), 1023, minmax_section::kEntries)
{
    setObjectName(QStringLiteral("TFormMinMax"));
    ScaleAndFitGrid(*StringGrid, false);
    // Called here and not in the base constructor, as the overrides it uses are now in place.
    FillGrid();
}

CMinMaxListForm::Row TFormMinMax::RowOf(int entry) const
{
    // Entries count from 1 and the array from 0: row 1 reads Entries[0].
    const MIN_MAX_ENTRY& e = m_section.Entries[entry - 1];
    return {e.Input.ID, e.Output.ID, e.Type};
}

QString TFormMinMax::TypeName(std::int16_t type) const
{
    // A type other than 0 or 1 gives an empty cell.
    return type == 1 ? QStringLiteral("Max") : type == 0 ? QStringLiteral("Min") : QString();
}

void TFormMinMax::ClearEntry(int entry)
{
    // Zeroes the whole record, IDs and conditions included, so the row no longer counts as having
    // an input channel.
    std::memset(static_cast<void*>(&m_section.Entries[entry - 1]), 0, sizeof(MIN_MAX_ENTRY));
}

void TFormMinMax::UpdateCount()
{
    m_section.Count = minmax_section::HighestInUse(m_section.Entries, minmax_section::kEntries);
}

bool TFormMinMax::EditEntry(int entry)
{
    // The detail window gets a pointer into m_section and writes through it on its OK, so nothing
    // needs copying back here.
    TFormMinMaxDetail detail(&m_section.Entries[entry - 1], this, m_config);
    const bool ok = ExecDialog(detail) == QDialog::Accepted;
    // A cancelled window leaves the entry as it was, but the channel list may have been edited
    // from inside it. The names in the grid could then be out of date, so that case asks for a
    // refill too.
    return ok || detail.ChannelListChanged;
}

TFormSetupTelltales::TFormSetupTelltales(QWidget* owner, CDeviceConfig* config)
    : CMinMaxListForm(owner, config, QStringLiteral("Tell-tales Setup"), 1076, minmax_section::kTellTales)
{
    setObjectName(QStringLiteral("TFormSetupTelltales"));
    ScaleAndFitGrid(*StringGrid, false);
    FillGrid();
}

CMinMaxListForm::Row TFormSetupTelltales::RowOf(int entry) const
{
    // Same numbering as the min/max list, but over the TellTales array: row 1 is TellTales[0].
    const TELLTALE_ENTRY& e = m_section.TellTales[entry - 1];
    return {e.Input.ID, e.Output.ID, e.Type};
}

QString TFormSetupTelltales::TypeName(std::int16_t type) const
{
    // Tell-tales know a third type, 2 for Average, which the min/max list would show as blank.
    switch (type) {
    case 0:
        return QStringLiteral("Min");
    case 1:
        return QStringLiteral("Max");
    case 2:
        return QStringLiteral("Average");
    default:
        return QString();
    }
}

void TFormSetupTelltales::ClearEntry(int entry)
{
    std::memset(static_cast<void*>(&m_section.TellTales[entry - 1]), 0, sizeof(TELLTALE_ENTRY));
}

void TFormSetupTelltales::UpdateCount()
{
    // Tell-tales keep their own count, so this window leaves the min/max Count as it was read.
    m_section.TellTaleCount = minmax_section::HighestInUse(m_section.TellTales, minmax_section::kTellTales);
}

bool TFormSetupTelltales::EditEntry(int entry)
{
    TFormSetupTelltalesDetail detail(&m_section.TellTales[entry - 1], this, m_config);
    const bool ok = ExecDialog(detail) == QDialog::Accepted;
    return ok || detail.ChannelListChanged;
}
