/*
 * Lets the user choose which lap comparison channels to generate, and from which inputs, by
 * editing a private copy of the settings block. A table of rows ties each channel id in that copy
 * to its field, Select button and optional tick box, so that one set of handlers serves all rows.
 * Ticks and picks change the copy, then the names and enabled states are refreshed from it. The
 * enabled state is also data: OK checks only rows whose field is enabled and zeroes the rest. Only
 * then is the block written to the configuration image, and it is restored if closing is refused.
 */
#include "setup/calculations/form_lap_gain_loss.h"

#include "app/channels/channel_assignment.h"
#include "app/channels/dialog_buttons.h"
#include "app/controls/std_controls.h"
#include "channels/dictionary/channel_list.h"
#include "config/document/device_config_helper.h"
#include "config/document/device_config_t.h"
#include "device/device_config.h"
#include "device/image_restore_point.h"
#include "foundation/prompt.h"
#include "setup/calculations/calculation_controls.h"
#include "setup/minmax/min_max_controls.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cstring>
#include <string>

namespace {

const char* const kCaption = "Lap Gain / Loss Setup";

// These values index m_rows, so the constructor must fill an entry for each of them before
// FormCreate walks the table.
enum RowIndex {
    kLapDistanceRow,
    kRunningLapTimeRow,
    kRunningDifferenceRow,
    kFinalDifferenceRow,
    kEstimatedLapTimeRow,
    kEstimatedLapSpeedRow,
    kReferenceLapTimeRow,
    kResetRow,
};

// The field is read-only because it shows a channel name while the id lives in m_section; the id
// changes through the picker or a tick box, not by typing.
QLineEdit* MakeField(const char* name, QWidget* parent)
{
    auto* field = new TStdChannelField(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setReadOnly(true);
    field->setMinimumWidth(170);
    return field;
}

QPushButton* MakeSelect(const char* name, QWidget* parent)
{
    return MakeDialogButton(QStringLiteral("Select..."), name, parent);
}

QCheckBox* MakeBox(const QString& caption, const char* name, QWidget* parent)
{
    auto* box = new TStdCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QRadioButton* MakeRadio(const QString& caption, const char* name, QWidget* parent)
{
    auto* radio = new TStdRadioButton(caption, parent);
    radio->setObjectName(QString::fromLatin1(name));
    return radio;
}

// Qt reports one row even for an empty grid, so the first line of a group lands in row 1 and the
// unused row 0 takes no widget. In the update group the spanning box already sits in row 0, so the
// reset line again gets row 1.
void AddLine(QGridLayout* grid, QWidget* lead, QLineEdit* field, QPushButton* select)
{
    const int line = grid->rowCount();
    grid->addWidget(lead, line, 0);
    grid->addWidget(field, line, 1);
    grid->addWidget(select, line, 2);
}

// A null configuration or a missing helper counts as not generated. OfferDefaultOutput then
// accepts the default without a warning, while NotGenerated asks about any id that is set.
bool Generated(CDeviceConfig* config, std::int16_t id)
{
    CDeviceConfigHelper* helper = config != nullptr ? config->GetHelper() : nullptr;
    return helper != nullptr && helper->IsChannelAvailable(id);
}

} // namespace

TFormLapGainLoss::TFormLapGainLoss(CDeviceConfig* config, QWidget* owner) : TSetupDialog(owner), m_config(config)
{
    HelpContext = 1018;
    EditConfiguration(m_config);
    setObjectName(QStringLiteral("TFormLapGainLoss"));
    setWindowTitle(QString::fromUtf8(kCaption));

    auto* inputs = new QGroupBox(QStringLiteral("Input Channels"), this);
    auto* inputGrid = new QGridLayout(inputs);
    EditLapDistanceChannel = MakeField("EditLapDistanceChannel", inputs);
    ButtonSelectLapDistanceChannel = MakeSelect("ButtonSelectLapDistanceChannel", inputs);
    auto* lapDistanceLabel = new QLabel(QStringLiteral("&Lap Distance :"), inputs);
    lapDistanceLabel->setBuddy(EditLapDistanceChannel);
    AddLine(inputGrid, lapDistanceLabel, EditLapDistanceChannel, ButtonSelectLapDistanceChannel);
    EditRunningLapTimeChannel = MakeField("EditRunningLapTimeChannel", inputs);
    ButtonSelectRunningLapTimeChannel = MakeSelect("ButtonSelectRunningLapTimeChannel", inputs);
    auto* lapTimeLabel = new QLabel(QStringLiteral("R&unning Lap Time :"), inputs);
    lapTimeLabel->setBuddy(EditRunningLapTimeChannel);
    AddLine(inputGrid, lapTimeLabel, EditRunningLapTimeChannel, ButtonSelectRunningLapTimeChannel);

    auto* generate = new QGroupBox(QStringLiteral("Generate"), this);
    auto* generateGrid = new QGridLayout(generate);
    // The last three parameters are references to the member pointers, so each call assigns the
    // members themselves. That has to happen before the row table below copies those pointers.
    const auto output = [&](const QString& caption, const char* box, const char* field, const char* select,
                            QCheckBox*& boxOut, QLineEdit*& fieldOut, QPushButton*& selectOut) {
        boxOut = MakeBox(caption, box, generate);
        fieldOut = MakeField(field, generate);
        selectOut = MakeSelect(select, generate);
        AddLine(generateGrid, boxOut, fieldOut, selectOut);
    };
    output(QStringLiteral("&Running Difference"), "CheckBoxRunningDifference", "EditRunningDifferenceChannel",
           "ButtonSelectRunningDifferenceChannel", CheckBoxRunningDifference, EditRunningDifferenceChannel,
           ButtonSelectRunningDifferenceChannel);
    output(QStringLiteral("&Final Difference"), "CheckBoxFinalDifference", "EditFinalDifferenceChannel",
           "ButtonSelectFinalDifferenceChannel", CheckBoxFinalDifference, EditFinalDifferenceChannel,
           ButtonSelectFinalDifferenceChannel);
    output(QStringLiteral("Predicted L&ap Time"), "CheckBoxEstimatedLapTime", "EditEstimatedLapTimeChannel",
           "ButtonSelectEstimatedLapTimeChannel", CheckBoxEstimatedLapTime, EditEstimatedLapTimeChannel,
           ButtonSelectEstimatedLapTimeChannel);
    output(QStringLiteral("Predicted La&p Speed"), "CheckBoxEstimatedLapSpeed", "EditEstimatedLapSpeedChannel",
           "ButtonSelectEstimatedLapSpeedChannel", CheckBoxEstimatedLapSpeed, EditEstimatedLapSpeedChannel,
           ButtonSelectEstimatedLapSpeedChannel);
    output(QStringLiteral("Reference &Lap Time"), "CheckBoxReferenceLapTime", "EditReferenceLapTimeChannel",
           "ButtonSelectReferenceLapTimeChannel", CheckBoxReferenceLapTime, EditReferenceLapTimeChannel,
           ButtonSelectReferenceLapTimeChannel);

    auto* polarity = new QGroupBox(QStringLiteral("Output Polarity"), this);
    auto* polarityLayout = new QVBoxLayout(polarity);
    RadioButtonPositiveAhead =
        MakeRadio(QStringLiteral("&Positive when ahead of reference lap"), "RadioButtonPositiveAhead", polarity);
    RadioButtonNegativeAhead =
        MakeRadio(QStringLiteral("&Negative when ahead of reference lap"), "RadioButtonNegativeAhead", polarity);
    polarityLayout->addWidget(RadioButtonPositiveAhead);
    polarityLayout->addWidget(RadioButtonNegativeAhead);

    auto* update = new QGroupBox(QStringLiteral("Reference Lap Update"), this);
    auto* updateGrid = new QGridLayout(update);
    CheckBoxAutoRefLapUpdate = MakeBox(QStringLiteral("Automatically update reference lap with any faster lap"),
                                       "CheckBoxAutoRefLapUpdate", update);
    updateGrid->addWidget(CheckBoxAutoRefLapUpdate, 0, 0, 1, 3);
    CheckBoxLapTimeReset = MakeBox(QStringLiteral("Clear Lap Time :"), "CheckBoxLapTimeReset", update);
    EditResetReferenceLapChannel = MakeField("EditResetReferenceLapChannel", update);
    ButtonResetReferenceLapChannel = MakeSelect("ButtonResetReferenceLapChannel", update);
    AddLine(updateGrid, CheckBoxLapTimeReset, EditResetReferenceLapChannel, ButtonResetReferenceLapChannel);

    ButtonOk = MakeDialogButton(QStringLiteral("OK"), "ButtonOk", this);
    ButtonOk->setDefault(true);
    ButtonCancel = MakeDialogButton(QStringLiteral("Cancel"), "ButtonCancel", this);
    ButtonHelp = MakeDialogButton(QStringLiteral("&Help"), "ButtonHelp", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {ButtonOk, ButtonCancel, ButtonHelp})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    for (QWidget* group : {static_cast<QWidget*>(inputs), static_cast<QWidget*>(generate),
                           static_cast<QWidget*>(polarity), static_cast<QWidget*>(update)})
        layout->addWidget(group);
    layout->addLayout(buttons);

    // Each row stores the address of an id inside m_section, so writing through a row edits the
    // record directly. FormCreate later overwrites the record in place, which keeps these
    // addresses valid.
    LAP_GAIN_LOSS& s = m_section;
    // The offered ids 125 and 7231 of the two input rows appear again as literals in
    // CheckBoxChecked, and so does 9307 of the reset row. Change both places together.
    m_rows[kLapDistanceRow] = {&s.LapDistanceChannel.ID, "Lap Distance input", 125, 148, false, false,
                               EditLapDistanceChannel, ButtonSelectLapDistanceChannel, nullptr};
    m_rows[kRunningLapTimeRow] = {&s.RunningLapTimeChannel.ID, "Running Lap Time input", 7231, 11, false, false,
                                  EditRunningLapTimeChannel, ButtonSelectRunningLapTimeChannel, nullptr};
    m_rows[kRunningDifferenceRow] = {&s.RunningDifferenceChannel.ID, "Running Difference Output", 6024, 11, true,
                                     true, EditRunningDifferenceChannel, ButtonSelectRunningDifferenceChannel,
                                     CheckBoxRunningDifference};
    // This is the one output that does not need the two input channels. Ticked alone, it leaves
    // the input rows disabled, and OK then stores 0 for both of them.
    m_rows[kFinalDifferenceRow] = {&s.FinalDifferenceChannel.ID, "Final Difference Output", 7415, 11, true, false,
                                   EditFinalDifferenceChannel, ButtonSelectFinalDifferenceChannel,
                                   CheckBoxFinalDifference};
    m_rows[kEstimatedLapTimeRow] = {&s.PredictedLapTimeChannel.ID, "Predicted Lap Time Output", 7798, 11, true,
                                    true, EditEstimatedLapTimeChannel, ButtonSelectEstimatedLapTimeChannel,
                                    CheckBoxEstimatedLapTime};
    m_rows[kEstimatedLapSpeedRow] = {&s.PredictedLapSpeedChannel.ID, "Predicted Lap Speed Output", 9073, 11, true,
                                     true, EditEstimatedLapSpeedChannel, ButtonSelectEstimatedLapSpeedChannel,
                                     CheckBoxEstimatedLapSpeed};
    m_rows[kReferenceLapTimeRow] = {&s.ReferenceLapTimeChannel.ID, "Reference Lap Time Output", 9147, 11, true,
                                    true, EditReferenceLapTimeChannel, ButtonSelectReferenceLapTimeChannel,
                                    CheckBoxReferenceLapTime};
    // This row has a tick box but is not an output, so the generic output handling skips it;
    // CheckBoxChecked and UpdateEnables treat it separately.
    m_rows[kResetRow] = {&s.LapTimeResetChannel, "Reference Lap Reset input", 9307, 11, false, false,
                         EditResetReferenceLapChannel, ButtonResetReferenceLapChannel, CheckBoxLapTimeReset};

    // Needs the finished row table, and runs before the connections below so that loading the
    // record cannot reach the click handlers.
    FormCreate();

    for (Row& row : m_rows) {
        // The lambdas capture the widget pointers by value, since the loop variable is gone when
        // they run. The handlers find the row again through RowOf.
        QPushButton* select = row.Select;
        connect(select, &QPushButton::clicked, this, [this, select] { ButtonSelectClick(select); });
        QLineEdit* field = row.Field;
        // A double-click works like the Select button, but Qt blocks clicks on a disabled button
        // by itself, whereas here the enabled state has to be tested.
        OnDoubleClick(field, [this, field] {
            if (field->isEnabled())
                ButtonSelectClick(field);
        });
        if (QCheckBox* box = row.Box)
            connect(box, &QCheckBox::clicked, this, [this, box] { CheckBoxChecked(box); });
    }
    connect(CheckBoxAutoRefLapUpdate, &QCheckBox::clicked, this, [this] { CheckBoxChecked(CheckBoxAutoRefLapUpdate); });
    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });
}

TFormLapGainLoss::~TFormLapGainLoss() = default;

void TFormLapGainLoss::FormCreate()
{
    // The bytes are copied out of the image, so nothing edited here reaches the configuration
    // before OK. If the block is not found, m_section keeps its initial values.
    const std::uint8_t* block = nullptr;
    if (m_config != nullptr && CDeviceConfigT<Dev_WFT>::GetLapGainLossSettings(m_config->GetConstImage(), block))
        std::memcpy(&m_section, block, sizeof m_section);
    // Comes before any tick or pick can call AddIdent or RemoveIdent.
    if (m_config != nullptr)
        m_config->BeginIdentChanges();
    // The record stores no tick state; a box is ticked when its channel id is above 0. An output
    // saved as 0 therefore comes back unticked.
    for (const Row& row : m_rows)
        if (row.Box != nullptr)
            SetCheckedNoClick(row.Box, *row.Channel > 0);
    (m_section.NegativeWhenAhead != 0 ? RadioButtonNegativeAhead : RadioButtonPositiveAhead)->setChecked(true);
    SetCheckedNoClick(CheckBoxAutoRefLapUpdate, m_section.AutoUpdateReferenceLap != 0);
    RefreshChannelNames();
    // Works from the tick boxes, so it has to follow the code that sets them.
    UpdateEnables();
}

// Returns null for a control that belongs to no row, such as CheckBoxAutoRefLapUpdate. The null
// test on Box keeps a null control from matching a row without a box.
TFormLapGainLoss::Row* TFormLapGainLoss::RowOf(const QObject* control)
{
    for (Row& row : m_rows)
        if (control == row.Field || control == row.Select || (row.Box != nullptr && control == row.Box))
            return &row;
    return nullptr;
}

void TFormLapGainLoss::RefreshChannelNames()
{
    for (const Row& row : m_rows)
        ShowChannelName(m_config, row.Field, *row.Channel);
}

bool TFormLapGainLoss::InputsNeeded() const
{
    // These are the outputs whose row sets NeedsInputs, so a new output of that kind has to be
    // added here as well as in the table. The ticks are read rather than the enabled states, so
    // the result does not depend on what UpdateEnables has done so far.
    for (const RowIndex index : {kRunningDifferenceRow, kEstimatedLapTimeRow, kEstimatedLapSpeedRow,
                                 kReferenceLapTimeRow})
        if (m_rows[index].Box->isChecked())
            return true;
    return false;
}

// Derives all enabled states from the ticks, outputs first because later steps build on them. With
// only Final Difference ticked, the inputs and the reset line are disabled, yet the polarity
// buttons stay enabled.
void TFormLapGainLoss::UpdateEnables()
{
    for (const Row& row : m_rows) {
        if (!row.Output)
            continue;
        row.Box->setEnabled(true);
        row.Field->setEnabled(row.Box->isChecked());
        row.Select->setEnabled(row.Box->isChecked());
    }
    const bool inputs = InputsNeeded();
    for (const RowIndex index : {kLapDistanceRow, kRunningLapTimeRow}) {
        m_rows[index].Field->setEnabled(inputs);
        m_rows[index].Select->setEnabled(inputs);
    }
    // Clearing the reference is offered only while it is updated automatically and some output
    // needs the inputs. Disabling the box leaves its tick and channel id alone, so they return if
    // the condition holds again before OK.
    CheckBoxLapTimeReset->setEnabled(inputs && CheckBoxAutoRefLapUpdate->isChecked());
    const bool reset = CheckBoxLapTimeReset->isEnabled() && CheckBoxLapTimeReset->isChecked();
    EditResetReferenceLapChannel->setEnabled(reset);
    ButtonResetReferenceLapChannel->setEnabled(reset);
    // Reads the enabled state of the Final Difference field, which the first loop has just set
    // from its tick.
    const bool polarity = inputs || EditFinalDifferenceChannel->isEnabled();
    RadioButtonPositiveAhead->setEnabled(polarity);
    RadioButtonNegativeAhead->setEnabled(polarity);
}

// Gives a newly ticked output its default channel unless it already has one. When that default is
// already generated, the id stays 0 with the box ticked, and OutputMissing raises it again on OK.
void TFormLapGainLoss::OfferDefaultOutput(Row& row)
{
    if (*row.Channel > 0)
        return;
    if (!Generated(m_config, row.Offered)) {
        *row.Channel = row.Offered;
        return;
    }
    // m_config cannot be null here, because Generated answers true only with a configuration.
    const ChannelList* list = m_config->GetChannelList();
    const std::string name =
        list != nullptr ? list->GetChannelName(row.Offered, "Channel Not Found", "") : "Channel Not Found";
    std::string text = std::string("The default channel for the ") + row.Name + " is \"" + name +
                       "\".\nThis channel is already being generated";
    std::string generator;
    if (FindChannelGenerator(m_config, row.Offered, generator))
        text += " by\n\n\"" + generator + "\".";
    else
        text += ".";
    text += "\n\nYou will need to manually select a different channel for this Output.";
    ShowMessageBox(QString::fromStdString(text), windowTitle(), MB_OK | MB_ICONWARNING);
}

// Qt toggles the box before it emits clicked, so isChecked gives the new state. A box without a
// row passes through both branches and only causes the refresh at the end.
void TFormLapGainLoss::CheckBoxChecked(const QObject* sender)
{
    Row* row = RowOf(sender);
    if (row != nullptr && row->Output) {
        if (row->Box->isChecked()) {
            OfferDefaultOutput(*row);
            // The id can still be 0 when the default was already taken, so only a positive id is
            // added.
            if (*row->Channel > 0 && m_config != nullptr)
                m_config->AddIdent(*row->Channel);
            // Fills only inputs that are still unset, keeping the user's own choice. On an empty
            // record, ticking Running Difference gives ids 6024, 125 and 7231, provided 6024 is
            // not generated yet.
            if (row->NeedsInputs) {
                if (m_section.LapDistanceChannel.ID <= 0)
                    m_section.LapDistanceChannel.ID = 125;
                if (m_section.RunningLapTimeChannel.ID <= 0)
                    m_section.RunningLapTimeChannel.ID = 7231;
            }
        } else if (*row->Channel > 0) {
            // Unticking asks first, and a refusal puts the tick back with the id untouched. An
            // output with id 0 has nothing to clear and is not asked about.
            if (!ConfirmClearChannel(this, *row->Channel, m_config, true)) {
                SetCheckedNoClick(row->Box, true);
            } else {
                // The ident has to be removed while the row still holds the old id, which is
                // zeroed next.
                if (m_config != nullptr)
                    m_config->RemoveIdent(*row->Channel);
                *row->Channel = 0;
            }
        }
    } else if (row != nullptr && row->Box == CheckBoxLapTimeReset) {
        // The reset channel is an input, so it is dropped without a question and without any ident
        // change.
        if (!CheckBoxLapTimeReset->isChecked())
            m_section.LapTimeResetChannel = 0;
        else if (m_section.LapTimeResetChannel <= 0)
            m_section.LapTimeResetChannel = 9307;
    }
    RefreshChannelNames();
    UpdateEnables();
}

void TFormLapGainLoss::ButtonSelectClick(const QObject* sender)
{
    Row* row = RowOf(sender);
    if (row == nullptr)
        return;
    bool edited = false;
    bool picked = false;
    if (row->Output) {
        // Picks into a local copy so that the old id is still in the record when its ident is
        // removed. Inputs carry no idents here, so the picker gets the record's own field.
        std::int16_t chosen = *row->Channel;
        picked = PickChannelConfirm(this, chosen, row->Offered, row->Category, m_config, &edited);
        if (picked) {
            if (m_config != nullptr)
                m_config->RemoveIdent(*row->Channel);
            *row->Channel = chosen;
            if (m_config != nullptr)
                m_config->AddIdent(chosen);
        }
    } else {
        picked = PickChannel(this, *row->Channel, row->Offered, row->Category, m_config, &edited);
    }
    // Names are also redrawn when the picker reports an edit without a pick. Enabled states depend
    // on ticks alone, so they need no update.
    if (picked || edited)
        RefreshChannelNames();
}

bool TFormLapGainLoss::Ask(const std::string& text)
{
    // Any answer other than Yes counts as carrying on.
    return ShowMessageBox(QString::fromStdString(text), windowTitle(), MB_YESNO | MB_ICONWARNING) == IDYES;
}

// Each check answers true when the user goes back to fix it.
bool TFormLapGainLoss::OutputMissing(const Row& row, const char* name)
{
    // A disabled field means the output is not ticked, so an id of 0 is fine. If the user answers
    // No for a ticked one, 0 is stored and the box is unticked the next time the dialog opens.
    if (!row.Field->isEnabled() || *row.Channel > 0)
        return false;
    return Ask(std::string("No Output channel has been selected for the ") + name +
               " channel.\n\nDo you want to select a channel now ?");
}

bool TFormLapGainLoss::InputsMissing(const Row& row, const std::string& name)
{
    // An output without a channel is left to OutputMissing, so the user is not asked twice about
    // the same row.
    if (!row.Field->isEnabled() || *row.Channel <= 0)
        return false;
    if (EditLapDistanceChannel->isEnabled() && EditRunningLapTimeChannel->isEnabled()
        && m_section.LapDistanceChannel.ID > 0 && m_section.RunningLapTimeChannel.ID > 0)
        return false;
    return Ask("The " + name + " uses the\nLap Distance and Running Lap Time channels as inputs.\n"
               "One or both of these inputs is not set.\n\nDo you want to set these inputs now ?");
}

bool TFormLapGainLoss::NotGenerated(const Row& row, const char* name)
{
    // Applies to the input rows: an enabled channel that nothing generates brings up a question,
    // not a refusal. The entry is looked up only to decide whether the message can show a name.
    const std::int16_t id = *row.Channel;
    if (!row.Field->isEnabled() || id <= 0 || Generated(m_config, id))
        return false;
    const ChannelList* list = m_config != nullptr ? m_config->GetChannelList() : nullptr;
    CHANNEL_LIST_ENTRY entry {};
    if (list != nullptr && list->TryGetChannel(id, entry))
        return Ask(std::string(name) + " uses the following channel:\n\n     " +
                   list->GetChannelName(id, "Channel Not Found", "") +
                   "\n\nThis channel is not being generated.  Do you want to change your selection ?");
    return Ask(std::string(name) + " uses a channel that\nis not being generated.\n\n"
               "Do you want to change your selection ?");
}

void TFormLapGainLoss::ButtonOkClick()
{
    // Clears the dialog result, so a return from the checks below leaves it at 0, which is
    // QDialog's rejected value.
    setResult(0);
    // The chain stops at the first Yes, so questions come one at a time in this order and the
    // dialog stays open with nothing written. Each output is tested for its own channel before its
    // inputs.
    if (OutputMissing(m_rows[kRunningDifferenceRow], "Running Difference")
        || InputsMissing(m_rows[kRunningDifferenceRow], "Running Difference output channel")
        || OutputMissing(m_rows[kEstimatedLapTimeRow], "Predicted Lap Time")
        || InputsMissing(m_rows[kEstimatedLapTimeRow], "Predicted Lap Time output channel")
        || OutputMissing(m_rows[kEstimatedLapSpeedRow], "Predicted Lap Speed")
        || InputsMissing(m_rows[kEstimatedLapSpeedRow], "Predicted Lap Speed output channel")
        || OutputMissing(m_rows[kFinalDifferenceRow], "Final Difference")
        || OutputMissing(m_rows[kReferenceLapTimeRow], "Reference Lap Time")
        || NotGenerated(m_rows[kLapDistanceRow], "Lap Distance input")
        || NotGenerated(m_rows[kRunningLapTimeRow], "Running Lap Time input")
        || NotGenerated(m_rows[kResetRow], "Reference Lap Reset input"))
        return;

    m_section.NegativeWhenAhead = RadioButtonNegativeAhead->isChecked() ? 1 : 0;
    // Rows that are switched off are stored as 0, even if they still held an id. This comes before
    // the decimals lookup, which must see the id that will be saved.
    for (const Row& row : m_rows)
        if (!row.Field->isEnabled())
            *row.Channel = 0;
    m_section.AutoUpdateReferenceLap = CheckBoxAutoRefLapUpdate->isChecked() ? 1 : 0;
    const ChannelList* list = m_config != nullptr ? m_config->GetChannelList() : nullptr;
    CHANNEL_LIST_ENTRY entry {};
    // The sign is flipped to turn an exponent into a count of decimals: an exponent of -2 gives 2.
    // Without a channel list or a matching entry the count is 0.
    m_section.PredictedLapSpeedDecimals =
        list != nullptr && list->TryGetChannel(m_section.PredictedLapSpeedChannel.ID, entry)
        ? static_cast<std::int16_t>(-entry.DecimalExponent)
        : 0;

    // Has to be taken before the write, so that it holds the image as it was.
    CImageRestorePoint before(m_config);
    CImageWriteHandle image = m_config != nullptr ? m_config->WriteImage() : CImageWriteHandle();
    // The block is located again in the bytes being edited, and nothing is copied if it is not
    // found. The copy covers the whole of m_section, the same size FormCreate read.
    image.Edit([this](std::span<std::uint8_t> bytes) {
        std::uint8_t* block = nullptr;
        if (m_config != nullptr && CDeviceConfigT<Dev_WFT>::GetLapGainLossSettings(bytes, block))
            std::memcpy(block, &m_section, sizeof m_section);
    });
    // Asked after the write, so a refusal has to undo it; the dialog then stays open, and
    // CloseAccepted is reached only when closing is allowed.
    if (!FormCloseQuery()) {
        // Refused: nothing of this OK stays, so Cancel still changes nothing.
        before.Restore();
        return;
    }
    CloseAccepted();
}
