/*
 * Shows the channel maths section as a grid and edits it in m_section, a copy filled in the
 * constructor. Change hands the detail dialog a pointer into that copy, Clear resets an entry in
 * it, and both refresh the grid through FillRows. OK writes the whole section back into the
 * document's image and restores the image if closing is refused. Idents do not wait for OK: Clear
 * calls RemoveIdent on the document straight away.
 */
#include "maths/editors/setup_channel_assigns.h"

#include "app/channels/channel_assignment.h"
#include "app/channels/dialog_buttons.h"
#include "app/dialogs/dialog_seam.h"
#include "app/controls/list_view_states.h"
#include "config/document/device_config_helper.h"
#include "config/document/device_config_t.h"
#include "device/image_restore_point.h"
#include "device/kvr/dev_wft.h"
#include "foundation/form_placement.h"
#include "foundation/grid_helpers.h"
#include "foundation/prompt.h"
#include "maths/editors/channel_assigns_detail.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cstring>
#include <vector>

namespace {

// ShowChannelName writes into a line edit, so a temporary one that is never shown carries the text
// over to the grid cell.
QString ChannelText(const CDeviceConfig* config, std::int16_t id)
{
    QLineEdit field;
    ShowChannelName(config, &field, id);
    return field.text();
}

} // namespace

TFormSetupChannelAssigns::TFormSetupChannelAssigns(Document* document, QWidget* owner)
    : TSetupDialog(owner), m_document(document)
{
    HelpContext = 1013;
    EditConfiguration(m_document);
    setObjectName(QStringLiteral("TFormSetupChannelAssigns"));
    setWindowTitle(QStringLiteral("Channel Maths Setup"));
    KeepRectIn(CListViewFormStates::Instance().GetState(QStringLiteral("Channel Maths")));

    auto* group = new QGroupBox(QStringLiteral("Maths Channels"), this);
    // Row 0 holds the column titles, so grid row n shows Entries[n - 1]; row 7, for example, is
    // Entries[6]. The same offset is used wherever a row is turned into an entry.
    StringGrid1 = new QTableWidget(1 + channel_maths::kEntries, 4, group);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setAccessibleName(QStringLiteral("Maths Channels"));
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SetGridFixedRows(*StringGrid1, 1);
    StringGrid1->setColumnWidth(0, 60);
    StringGrid1->setColumnWidth(1, 260);
    StringGrid1->setColumnWidth(2, 160);
    StringGrid1->setColumnWidth(3, 180);
    StringGrid1->setMinimumWidth(680);
    ButtonChange = MakeDialogButton(QStringLiteral("&Change..."), "ButtonChange", group);
    ButtonClear = MakeDialogButton(QStringLiteral("Cl&ear"), "ButtonClear", group);
    auto* groupButtons = new QHBoxLayout;
    groupButtons->addWidget(ButtonChange);
    groupButtons->addWidget(ButtonClear);
    groupButtons->addStretch();
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(StringGrid1, 1);
    groupLayout->addLayout(groupButtons);

    ButtonOk = MakeDialogButton(QStringLiteral("OK"), "ButtonOk", this);
    ButtonOk->setDefault(true);
    ButtonCancel = MakeDialogButton(QStringLiteral("Cancel"), "ButtonCancel", this);
    ButtonHelp = MakeDialogButton(QStringLiteral("&Help"), "ButtonHelp", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {ButtonOk, ButtonCancel, ButtonHelp})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addLayout(buttons);

    connect(ButtonChange, &QPushButton::clicked, this, [this] { ButtonChangeClick(); });
    connect(StringGrid1, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        // The title row is an ordinary table row that can also report a double-click, so row 0 is
        // filtered out here.
        if (row >= 1)
            ButtonChangeClick();
    });
    connect(ButtonClear, &QPushButton::clicked, this, [this] { ButtonClearClick(); });
    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });

    // Cleared first so that the copy has defined contents, with every entry empty, when the
    // document yields no section to copy from.
    m_section = CHANNEL_MATHS_SECTION {};
    if (const std::uint8_t* block = ChannelMathsSectionOf(m_document))
        std::memcpy(&m_section, block, sizeof m_section);
    // Called while the dialog is being built, before the user can reach Clear and its RemoveIdent
    // calls.
    if (m_document != nullptr)
        m_document->BeginIdentChanges();
    ScaleAndFitGrid(*StringGrid1, false);
    const QStringList header {QStringLiteral("Number"), QStringLiteral("Calculation"), QStringLiteral("Output Channel"),
                              QStringLiteral("Condition Result Channel")};
    for (int column = 0; column < header.size(); ++column)
        SetGridCell(*StringGrid1, column, 0, header.at(column));
    for (int entry = 1; entry <= channel_maths::kEntries; ++entry)
        SetGridCell(*StringGrid1, 0, entry, QString::number(entry));
    FillRows();
    // Starts with a valid current entry, so Change and Clear work without a click in the grid.
    SelectRow(1);

    // Only the height follows the user.
    adjustSize();
    setFixedWidth(sizeHint().width());
    setMinimumHeight(400);
    resize(width(), 560);
}

TFormSetupChannelAssigns::~TFormSetupChannelAssigns() = default;

// Rewrites the three text columns of every entry from m_section. The numbers in column 0 never
// change and are written once by the constructor.
void TFormSetupChannelAssigns::FillRows()
{
    for (int entry = 1; entry <= channel_maths::kEntries; ++entry) {
        const CHANNEL_MATHS_ENTRY& e = m_section.Entries[entry - 1];
        SetGridCell(*StringGrid1, 1, entry, FormatChannelMathsText(m_document, e));
        SetGridCell(*StringGrid1, 2, entry, ChannelText(m_document, e.Output.ID));
        SetGridCell(*StringGrid1, 3, entry, ChannelText(m_document, e.ConditionResult.ID));
    }
}

void TFormSetupChannelAssigns::SelectRow(int row)
{
    StringGrid1->setCurrentCell(row, 0);
}

// Returns the entry number counted from 1, or 0 for the title row and for no current row, which Qt
// reports as -1. Callers must test for 0 before they index Entries with the result minus 1.
int TFormSetupChannelAssigns::CurrentEntry() const
{
    const int row = StringGrid1->currentRow();
    return row >= 1 && row <= channel_maths::kEntries ? row : 0;
}

void TFormSetupChannelAssigns::ButtonChangeClick()
{
    const int entry = CurrentEntry();
    if (entry == 0)
        return;
    // The detail dialog works through a pointer into m_section, which stays valid because exec is
    // modal and the section is a member of this form.
    TFormChannelAssignsDetail detail(&m_section.Entries[entry - 1], this, m_document);
    const bool ok = ExecDialog(detail) == QDialog::Accepted;
    // A cancelled dialog can still have changed the channel list. Channel names appear in many
    // rows, so the whole grid is refreshed and not just this entry.
    if (ok || detail.ChannelListChanged)
        FillRows();
}

void TFormSetupChannelAssigns::ButtonClearClick()
{
    const int entry = CurrentEntry();
    if (entry == 0)
        return;
    const QString question = QStringLiteral("Are you sure you want to remove all settings for entry %1 ?").arg(entry);
    // MB_DEFBUTTON2 makes No the default, so pressing Enter by reflex keeps the entry.
    if (ShowMessageBox(question, windowTitle(), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
        return;
    CHANNEL_MATHS_ENTRY& e = m_section.Entries[entry - 1];
    if (m_document != nullptr) {
        // The idents must be removed before the entry is reset, because the reset wipes the ids
        // they are found by.
        m_document->RemoveIdent(e.Output.ID);
        m_document->RemoveIdent(e.ConditionResult.ID);
    }
    e = CHANNEL_MATHS_ENTRY {};
    FillRows();
}

void TFormSetupChannelAssigns::ButtonOkClick()
{
    // Recomputed from the entries just before the write, since Clear resets an entry without
    // touching Count.
    m_section.Count = LastChannelMathsEntryInUse(m_section);
    CImageWriteHandle image = m_document != nullptr ? m_document->WriteImage() : CImageWriteHandle();
    // This first edit changes no bytes. It only finds out whether the image has a channel maths
    // section, and with that whether a restore point is needed.
    const bool held = image.Edit(
        [this](std::span<std::uint8_t> bytes) { return ChannelMathsSectionOf(m_document, bytes) != nullptr; });
    // Must be created before the copy below, so that it captures the bytes as they were. It gets a
    // null document when there is no section to write.
    CImageRestorePoint before(held ? m_document : nullptr);
    image.Edit([this](std::span<std::uint8_t> bytes) {
        // The section is located again in the bytes passed to this call, so no pointer is carried
        // over from the first edit.
        if (std::uint8_t* block = ChannelMathsSectionOf(m_document, bytes))
            std::memcpy(block, &m_section, sizeof m_section);
    });
    // On refusal the image goes back to its earlier state and the dialog stays open, with the
    // user's changes still in m_section for another try.
    if (!FormCloseQuery()) {
        before.Restore();
        return;
    }
    CloseAccepted();
}

// The argument is ignored, so the window rectangle is saved whether the form was accepted or
// cancelled.
void TFormSetupChannelAssigns::FormClose(bool)
{
    if (RectState() != nullptr)
        RectState()->SaveWindowRect(this);
}
