/*
 * Edits a record that ties input channels to the bits of one output channel. The dialog works on
 * m_record, a copy of the caller's record, and OK writes the result to m_target. The grid has a
 * header row and then one row per bit, so the row number is the bit number plus one throughout.
 * UpdateDetailControls runs after changes of row or channel and keeps the inputs locked until an
 * output channel is chosen. ChannelsChanged tells the caller that a picker altered the channel
 * list.
 */
#include "setup/bitcombine/bit_combine_detail.h"

#include "app/channels/channel_assignment.h"
#include "app/channels/dialog_buttons.h"
#include "app/help/html_help.h"
#include "device/device_config.h"
#include "foundation/enabled_colour.h"
#include "foundation/form_placement.h"
#include "foundation/grid_helpers.h"
#include "setup/minmax/min_max_controls.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace {

// ShowChannelName writes into an edit field, so a temporary one is used to get the same text for a
// grid cell.
QString ChannelText(const CDeviceConfig* config, std::int16_t id)
{
    QLineEdit field;
    ShowChannelName(config, &field, id);
    return field.text();
}

} // namespace

// record is copied here and written again on OK, so it must not be null and must outlive the
// dialog.
TFormBitCombineDetail::TFormBitCombineDetail(BIT_COMBINE* record, CDeviceConfig* config, QWidget* owner)
    : QDialog(owner), m_target(record), m_config(config), m_record(*record)
{
    setObjectName(QStringLiteral("TFormBitCombineDetail"));
    setWindowTitle(QStringLiteral("Bit Combine Channel"));

    auto* inputs = new QGroupBox(QStringLiteral("Input Channels"), this);
    StringGrid1 = new QTableWidget(1 + bit_combine::kInputs, 2, inputs);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    SetGridFixedRows(*StringGrid1, 1);
    SetGridFixedCols(*StringGrid1, 1);
    StringGrid1->setWordWrap(false);
    StringGrid1->verticalHeader()->setDefaultSectionSize(StringGrid1->fontMetrics().height() + 6);
    // The channel column takes the grid's width, whatever the window's size.
    StringGrid1->horizontalHeader()->setStretchLastSection(true);
    const int rowHeight = StringGrid1->verticalHeader()->defaultSectionSize();
    // Room for the header and all the bit rows without scrolling, plus 4 pixels. With a font 16
    // pixels high a row takes 22.
    StringGrid1->setMinimumSize(340, (1 + bit_combine::kInputs) * rowHeight + 4);
    ButtonSelectChannel = MakeDialogButton(QStringLiteral("&Select..."), "ButtonSelectChannel", inputs);
    ButtonClear = MakeDialogButton(QStringLiteral("&Clear"), "ButtonClear", inputs);
    ButtonClearAll = MakeDialogButton(QStringLiteral("Clear &All"), "ButtonClearAll", inputs);
    auto* inputButtons = new QVBoxLayout;
    for (QPushButton* button : {ButtonSelectChannel, ButtonClear, ButtonClearAll})
        inputButtons->addWidget(button);
    inputButtons->addStretch();
    auto* inputsLayout = new QHBoxLayout(inputs);
    inputsLayout->addWidget(StringGrid1, 1);
    inputsLayout->addLayout(inputButtons);

    auto* output = new QGroupBox(QStringLiteral("Output"), this);
    EditOutputChannel = MakeChannelField("EditOutputChannel", output);
    ButtonSelectOutput = MakeDialogButton(QStringLiteral("S&elect..."), "ButtonSelectOutput", output);
    auto* outputLayout = new QHBoxLayout(output);
    outputLayout->addWidget(new QLabel(QStringLiteral("Output Channel :"), output));
    outputLayout->addWidget(EditOutputChannel, 1);
    outputLayout->addWidget(ButtonSelectOutput);

    ButtonOK = MakeDialogButton(QStringLiteral("OK"), "ButtonOK", this);
    ButtonOK->setDefault(true);
    ButtonCancel = MakeDialogButton(QStringLiteral("Cancel"), "ButtonCancel", this);
    ButtonHelp = MakeDialogButton(QStringLiteral("&Help"), "ButtonHelp", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {ButtonOK, ButtonCancel, ButtonHelp})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(inputs, 1);
    layout->addWidget(output);
    layout->addLayout(buttons);

    // Connected after all the buttons exist, because setCurrentCell below already triggers
    // UpdateDetailControls, which uses them.
    connect(ButtonSelectChannel, &QPushButton::clicked, this, [this] { ButtonSelectChannelClick(); });
    connect(StringGrid1, &QTableWidget::cellDoubleClicked, this, [this](int, int) { ButtonSelectChannelClick(); });
    connect(StringGrid1, &QTableWidget::currentCellChanged, this, [this] { UpdateDetailControls(); });
    connect(ButtonClear, &QPushButton::clicked, this, [this] { ButtonClearClick(); });
    connect(ButtonClearAll, &QPushButton::clicked, this, [this] { ButtonClearAllClick(); });
    connect(ButtonSelectOutput, &QPushButton::clicked, this, [this] { ButtonSelectOutputClick(); });
    OnDoubleClick(EditOutputChannel, [this] { ButtonSelectOutputClick(); });
    connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });

    // SetGridCell takes the column before the row, the reverse of the order in setCurrentCell.
    SetGridCell(*StringGrid1, 0, 0, QStringLiteral("Bit Mask (HEX)"));
    SetGridCell(*StringGrid1, 1, 0, QStringLiteral("Input Channel"));
    StringGrid1->setColumnWidth(0, 80);
    StringGrid1->setColumnWidth(1, 1);
    ScaleAndFitGrid(*StringGrid1, false);
    // The header text is wider than 80 pixels in most fonts.
    StringGrid1->setColumnWidth(
        0, std::max(StringGrid1->columnWidth(0),
                    StringGrid1->fontMetrics().horizontalAdvance(QStringLiteral("Bit Mask (HEX)")) + 12));
    // Each row shows the mask of its bit as four hex digits: row 1 gives 0001, and row 5 gives 1
    // shifted by 4, which is 0010.
    for (int row = 1; row <= bit_combine::kInputs; ++row)
        SetGridCell(*StringGrid1, 0, row, QString::asprintf("%04X", 1u << (row - 1)));
    StringGrid1->setCurrentCell(1, 1);
    ShowBitChannelNames();
    UpdateDetailControls();
}

// The header row gives -1 and a grid without a current cell gives -2, so callers must check the
// range before using the result as an index.
int TFormBitCombineDetail::CurrentBit() const
{
    return StringGrid1->currentRow() - 1;
}

// Rewrites the output field and all input cells, since an edit of the channel list can change the
// name of any channel in use.
void TFormBitCombineDetail::ShowBitChannelNames()
{
    ShowChannelName(m_config, EditOutputChannel, m_record.Output.ID);
    for (int bit = 0; bit < bit_combine::kInputs; ++bit)
        SetGridCell(*StringGrid1, 1, bit + 1, ChannelText(m_config, m_record.InputChannels[bit].ID));
}

void TFormBitCombineDetail::UpdateDetailControls()
{
    const bool output = m_record.Output.ID > 0;
    const int bit = CurrentBit();
    // Includes the range check on bit. The Clear line below tests onBit first, so InputChannels is
    // not indexed with -1 when the header row is current.
    const bool onBit = output && bit >= 0 && bit < bit_combine::kInputs;
    ButtonSelectChannel->setEnabled(onBit);
    ButtonClear->setEnabled(onBit && m_record.InputChannels[bit].ID > 0);
    ButtonClearAll->setEnabled(output);
    StringGrid1->setEnabled(output);
    ShowEnabledState(*StringGrid1);
}

void TFormBitCombineDetail::ButtonSelectChannelClick()
{
    const int bit = CurrentBit();
    // A double click on the grid also arrives here, so the enabled state of the button is tested
    // as well as the row.
    if (bit < 0 || bit >= bit_combine::kInputs || !ButtonSelectChannel->isEnabled())
        return;
    bool edited = false;
    // The id inside m_record is handed to the picker directly, unlike the output id, which goes
    // through a local copy.
    if (PickChannel(this, m_record.InputChannels[bit].ID, -1, -1, m_config, &edited))
        SetGridCell(*StringGrid1, 1, bit + 1, ChannelText(m_config, m_record.InputChannels[bit].ID));
    // Handled apart from the pick, because the channel list may have been edited without a channel
    // being chosen.
    if (edited) {
        ShowBitChannelNames();
        ChannelsChanged = true;
    }
    UpdateDetailControls();
}

void TFormBitCombineDetail::ButtonSelectOutputClick()
{
    std::int16_t id = m_record.Output.ID;
    bool edited = false;
    if (PickChannelConfirm(this, id, -1, 0, m_config, &edited)) {
        // The old ident goes before the new one is added, so picking the same channel again leaves
        // it in the config. This happens at once and does not wait for OK. The input channels make
        // no such calls.
        if (m_config != nullptr)
            m_config->RemoveIdent(m_record.Output.ID);
        m_record.Output.ID = id;
        if (m_config != nullptr)
            m_config->AddIdent(id);
        ShowChannelName(m_config, EditOutputChannel, id);
        // The first output channel unlocks the grid and its buttons.
        UpdateDetailControls();
    }
    if (edited) {
        ShowBitChannelNames();
        ChannelsChanged = true;
    }
}

void TFormBitCombineDetail::ButtonClearClick()
{
    const int bit = CurrentBit();
    if (bit < 0 || bit >= bit_combine::kInputs)
        return;
    // Clears the whole input entry, not just its ID, so nothing of the old channel is left in it.
    std::memset(static_cast<void*>(&m_record.InputChannels[bit]), 0, sizeof(CHANX));
    SetGridCell(*StringGrid1, 1, bit + 1, QString());
    UpdateDetailControls();
}

// Clears the inputs without asking and keeps the output channel, so the grid stays usable for new
// picks.
void TFormBitCombineDetail::ButtonClearAllClick()
{
    for (int bit = 0; bit < bit_combine::kInputs; ++bit) {
        std::memset(static_cast<void*>(&m_record.InputChannels[bit]), 0, sizeof(CHANX));
        SetGridCell(*StringGrid1, 1, bit + 1, QString());
    }
    UpdateDetailControls();
}

void TFormBitCombineDetail::ButtonOKClick()
{
    // Inputs mean nothing without an output channel, so in that case the caller's record is zeroed
    // whole and any inputs in m_record are dropped.
    if (m_record.Output.ID <= 0)
        std::memset(static_cast<void*>(m_target), 0, sizeof(BIT_COMBINE));
    else
        *m_target = m_record;
    accept();
}

void TFormBitCombineDetail::ButtonHelpClick()
{
    ApplicationHelpContext(HelpContext);
}

void TFormBitCombineDetail::showEvent(QShowEvent* event)
{
    // The base class handles the event first, and the dialog is then centred on its owner each
    // time it is shown.
    QDialog::showEvent(event);
    FormShow();
}

void TFormBitCombineDetail::FormShow()
{
    CenterFormOnOwner(this);
}
