/*
 * Lets the user assign channels to the utilisation, transmit error and receive error outputs of
 * each CAN bus. The constructor copies the comms settings from the image into m_block, and edits
 * go to that copy through SetEntry until OK copies it back. Selecting a bus fills the three rows
 * from the copy; a check box assigns the default channel or clears the entry, and a Select button
 * opens the picker. Ident changes run alongside: begun in the constructor, committed on OK and
 * reset in FormClose.
 */
#include "connections/can_bus_channels.h"

#include "app/channels/channel_assignment.h"
#include "app/controls/std_controls.h"
#include "channels/dictionary/channel_list.h"
#include "config/document/config_image.h"
#include "config/document/device_config_helper.h"
#include "config/tree/device_config_tree.h"
#include "device/device_config.h"
#include "device/kvr/dev_wft.h"
#include "foundation/prompt.h"
#include "platform/ansi_text.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <string>

namespace {

// The position is the bus number: SelectedBus returns the list row as the bus, so these names must
// stay in bus order and the list unsorted.
const char* const kBusNames[TTCanBusDiagnosticChannels::kBusCount] = {
    "CAN Bus 0", "CAN Bus 1", "CAN Bus 2 (Expansion)", "CAN Bus 3 (Expansion)", "CAN Bus 4 (Expansion)",
    "CAN Bus 5 (Expansion)",
};

// Per output (utilisation, transmit, receive) and bus.
constexpr std::int16_t kDefaults[TTCanBusDiagnosticChannels::kOutputCount][TTCanBusDiagnosticChannels::kBusCount] = {
    {9088, 9089, 9090, 9091, 9092, 9093},
    {8912, 8914, 9081, 9082, 9084, 9086},
    {8911, 8913, 9080, 9083, 9085, 9087},
};

// Indexed by Output, like kDefaults and m_rows, so the order here must follow the enumerators.
constexpr std::int32_t kOffsets[TTCanBusDiagnosticChannels::kOutputCount] = {
    TTCanBusDiagnosticChannels::kUtilisationOffset, TTCanBusDiagnosticChannels::kTransmitErrorsOffset,
    TTCanBusDiagnosticChannels::kReceiveErrorsOffset};

// The second argument the channel picker is preset with.
constexpr std::int16_t kPickerCategory = 256;

// The window's block is the comms settings, which begin at their own offset
// in the image; the entry offsets count from there.
// The bytes of the image are the document's to read, a handle's to write.
template <class Byte>
std::span<Byte> CommsSettings(const CDeviceConfig* config, Byte* image)
{
    // An image that ends at or before the comms offset gives an empty span, which callers take as
    // nothing to copy. The length is taken from the config, so image must point to at least
    // GetImageSize() bytes.
    if (config == nullptr || image == nullptr || config->GetImageSize() <= config_image::kCommsOffset)
        return {};
    const auto room = static_cast<std::size_t>(config->GetImageSize() - config_image::kCommsOffset);
    // Cut to what the image really holds: with 100 bytes after the comms offset, at most 100 are
    // covered, even if the block is larger.
    return {image + config_image::kCommsOffset, std::min(TTCanBusDiagnosticChannels::kBlockSize, room)};
}

} // namespace

std::int32_t TTCanBusDiagnosticChannels::EntryOffset(Output output, int bus)
{
    // Entries of one output lie 4 bytes apart, so bus 5 is 20 bytes after bus 0.
    return kOffsets[output] + 4 * bus;
}

std::int16_t TTCanBusDiagnosticChannels::DefaultChannel(Output output, int bus)
{
    // Utilisation on bus 2, for example, gives 9090. Neither index is checked, so callers pass a
    // bus that SelectedBus has accepted.
    return kDefaults[output][bus];
}

// The block starts zeroed, so entries beyond a short image, or without a config, read as 0,
// meaning no channel.
TTCanBusDiagnosticChannels::TTCanBusDiagnosticChannels(CDeviceConfig* config, QWidget* owner)
    : TSetupDialog(owner, kHelpContext), m_config(config), m_block(kBlockSize, 0)
{
    setObjectName(QStringLiteral("TCanBusDiagnosticChannels"));
    setWindowTitle(QStringLiteral("CAN Bus Channels"));

    GroupBoxCanBuses = new QGroupBox(QStringLiteral("CAN Buses"), this);
    LbxCanBuses = new QListWidget(GroupBoxCanBuses);
    LbxCanBuses->setObjectName(QStringLiteral("LbxCanBuses"));
    LbxCanBuses->setAccessibleName(QStringLiteral("CAN Buses"));
    auto* busLayout = new QVBoxLayout(GroupBoxCanBuses);
    busLayout->addWidget(LbxCanBuses);

    GbxChannels = new QGroupBox(QStringLiteral("Channels"), this);
    GbxChannels->setObjectName(QStringLiteral("GbxChannels"));
    auto* grid = new QGridLayout(GbxChannels);
    // Builds one output's row and wires it. The handlers capture output by value because they run
    // long after this lambda's arguments are gone.
    const auto row = [this, grid](Output output, const char* caption, const char* boxName, const char* editName,
                                  const char* selectName) {
        auto* box = new QCheckBox(QString::fromLatin1(caption), GbxChannels);
        box->setObjectName(QString::fromLatin1(boxName));
        auto* edit = new QLineEdit(GbxChannels);
        edit->setObjectName(QString::fromLatin1(editName));
        // The text only displays the assigned channel's name; the entry itself changes through the
        // check box or the Select button.
        edit->setReadOnly(true);
        edit->setMinimumWidth(200);
        edit->setEnabled(false);
        auto* select = new QPushButton(QStringLiteral("S&elect"), GbxChannels);
        select->setObjectName(QString::fromLatin1(selectName));
        select->setEnabled(false);
        grid->addWidget(box, output, 0);
        grid->addWidget(edit, output, 1);
        grid->addWidget(select, output, 2);
        m_rows[output] = {box, edit, select};
        // clicked is emitted for user actions and not by setChecked, unlike toggled, so filling
        // the rows from the entries does not assign or clear channels.
        connect(box, &QCheckBox::clicked, this, [this, output] { CheckBoxClick(output); });
        connect(select, &QPushButton::clicked, this, [this, output] { ButtonSelectChanClick(output); });
    };
    row(Utilisation, "CAN Bus Utilization :", "CheckBoxCanBusUtil", "EditCanBusUtil", "ButtonSelectChanCanBusUtil");
    row(TransmitErrors, "CAN Bus Transmit Error Count :", "CheckBoxCanBusTXErrorCount", "EditCanBusTXErrorCount",
        "ButtonSelectChanCanBusTxErrorCount");
    row(ReceiveErrors, "CAN Bus Receive Error Count :", "CheckBoxCanBusRXErrorCount", "EditCanBusRXErrorCount",
        "ButtonSelectChanCanBusRXErrorCount");
    // The named members point to the same widgets as m_rows; the handlers below work through
    // m_rows.
    CheckBoxCanBusUtil = m_rows[Utilisation].Box;
    EditCanBusUtil = m_rows[Utilisation].Edit;
    ButtonSelectChanCanBusUtil = m_rows[Utilisation].Select;
    CheckBoxCanBusTXErrorCount = m_rows[TransmitErrors].Box;
    EditCanBusTXErrorCount = m_rows[TransmitErrors].Edit;
    ButtonSelectChanCanBusTxErrorCount = m_rows[TransmitErrors].Select;
    CheckBoxCanBusRXErrorCount = m_rows[ReceiveErrors].Box;
    EditCanBusRXErrorCount = m_rows[ReceiveErrors].Edit;
    ButtonSelectChanCanBusRXErrorCount = m_rows[ReceiveErrors].Select;

    ButtonOk = new TStdButton(QStringLiteral("OK"), this);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    ButtonOk->setDefault(true);
    ButtonCancel = new TStdButton(QStringLiteral("Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonHelp = new TStdButton(QStringLiteral("&Help"), this);
    ButtonHelp->setObjectName(QStringLiteral("ButtonHelp"));
    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });
    connect(LbxCanBuses, &QListWidget::currentRowChanged, this, [this] { LbxCanBusesClick(); });

    auto* top = new QHBoxLayout;
    top->addWidget(GroupBoxCanBuses);
    top->addWidget(GbxChannels, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonCancel);
    buttons->addWidget(ButtonHelp);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);

    // FormCreate.
    if (const std::span<const std::uint8_t> comms = CommsSettings(m_config, m_config ? m_config->GetConstImage() : nullptr);
        !comms.empty())
        std::memcpy(m_block.data(), comms.data(), comms.size());
    // The group and its boxes stay disabled until LbxCanBusesClick finds a selected bus, since
    // without one there is no entry to edit.
    GbxChannels->setEnabled(false);
    for (const Row& each : m_rows)
        each.Box->setEnabled(false);
    for (const char* name : kBusNames)
        LbxCanBuses->addItem(QString::fromLatin1(name));
    LbxCanBuses->setCurrentRow(-1);
    resize(sizeHint().width() + 30, sizeHint().height());
    // Must come before the first AddIdent or RemoveIdent from a click, so that those changes
    // belong to the set that OK commits and FormClose resets.
    if (m_config != nullptr)
        m_config->BeginIdentChanges();
    // With no row selected yet this returns at once and leaves the channel group disabled.
    LbxCanBusesClick();
}

TTCanBusDiagnosticChannels::~TTCanBusDiagnosticChannels()
{
    // The child widgets are destroyed by the QWidget base destructor, after m_rows and m_block are
    // gone. A row change signalled while the list is torn down would otherwise still call
    // LbxCanBusesClick on them.
    LbxCanBuses->disconnect(this);
}

int TTCanBusDiagnosticChannels::SelectedBus() const
{
    const int row = LbxCanBuses->currentRow();
    // A row can be current without being selected, so both are required; -1 tells the callers to
    // do nothing.
    return row >= 0 && row < kBusCount && LbxCanBuses->item(row)->isSelected() ? row : -1;
}

std::int16_t TTCanBusDiagnosticChannels::Entry(Output output, int bus) const
{
    return ReadImageInt16(m_block.data(), EntryOffset(output, bus));
}

void TTCanBusDiagnosticChannels::SetEntry(Output output, int bus, std::int16_t channel)
{
    // Only the working copy changes, so Cancel needs no undo for the entries.
    WriteImageInt16(m_block.data(), EntryOffset(output, bus), channel);
}

void TTCanBusDiagnosticChannels::ShowNames()
{
    // Names come from the working copy, so assignments not yet confirmed with OK are shown too.
    const int bus = SelectedBus();
    if (bus < 0)
        return;
    for (int output = 0; output < kOutputCount; ++output)
        ShowChannelName(m_config, m_rows[output].Edit, Entry(static_cast<Output>(output), bus));
}

void TTCanBusDiagnosticChannels::EnableRow(Output output)
{
    // The name field and the Select button follow the tick, so a row must be ticked before a
    // channel can be picked for it.
    const bool ticked = m_rows[output].Box->isChecked();
    m_rows[output].Edit->setEnabled(ticked);
    m_rows[output].Select->setEnabled(ticked);
}

void TTCanBusDiagnosticChannels::LbxCanBusesClick()
{
    const int bus = SelectedBus();
    if (bus < 0)
        return;
    GbxChannels->setEnabled(true);
    for (int output = 0; output < kOutputCount; ++output) {
        m_rows[output].Box->setEnabled(true);
        // The tick is derived from the entry: 0 is unticked, anything else ticked. It is set
        // without a click because CheckBoxClick would assign the default or ask about clearing.
        SetCheckedNoClick(m_rows[output].Box, Entry(static_cast<Output>(output), bus) != 0);
        // Has to follow the tick, which it reads.
        EnableRow(static_cast<Output>(output));
    }
    ShowNames();
}

// Either stores the default channel in the entry, or leaves the entry at 0 and tells the user
// which system already generates that channel.
void TTCanBusDiagnosticChannels::TryDefaultChannel(Output output, int bus)
{
    const std::int16_t channel = DefaultChannel(output, bus);
    CDeviceConfigHelper* helper = m_config ? m_config->GetHelper() : nullptr;
    // Without a helper there is nothing to ask, so the default is stored unchecked.
    if (helper == nullptr || !helper->IsChannelAvailable(channel)) {
        SetEntry(output, bus, channel);
        return;
    }
    // From here m_config is known to be non-null, because the helper was obtained from it; the
    // calls below rely on that.
    SetEntry(output, bus, 0);
    const ChannelList* channels = m_config->GetChannelList();
    const std::string name =
        channels ? channels->GetChannelName(channel, "Channel Not Found", "") : std::string("Channel Not Found");
    std::string generator;
    std::unique_ptr<CConfigTreeBase> tree;
    // The configuration tree is built only for this message, to find the system that writes the
    // channel, and is released when the function returns.
    if (m_config->CreateConfigTree(tree, 0)) {
        auto* deviceTree = dynamic_cast<CDeviceConfigTree<Dev_WFT>*>(tree.get());
        // A tree of another device type, or a channel without a source, leaves generator empty,
        // and the message then ends after "generated" with a full stop.
        if (deviceTree == nullptr || !deviceTree->GetChannelSourceText(channel, generator))
            generator.clear();
    }
    QString text = QStringLiteral("The default channel for the ") + m_rows[output].Box->text()
        + QStringLiteral(" Output is \"") + AnsiToUnicode(name) + QStringLiteral("\".\n")
        + QStringLiteral("This channel is already being generated");
    text += generator.empty() ? QStringLiteral(".")
                              : QStringLiteral(" by\n\n\"") + AnsiToUnicode(generator) + QStringLiteral("\".");
    text += QStringLiteral("\n\nYou will need to manually select a different channel for this Output.");
    // The box stays ticked although the entry is 0, so CheckBoxClick enables Select and the user
    // can pick another channel. If none is picked, selecting the bus again shows the box unticked.
    ShowMessageBox(text, windowTitle(), MB_OK | MB_ICONWARNING);
}

void TTCanBusDiagnosticChannels::CheckBoxClick(Output output)
{
    const int bus = SelectedBus();
    if (bus < 0)
        return;
    QCheckBox* box = m_rows[output].Box;
    // The box has already changed when clicked arrives, so this is the new state: ticked means
    // assign, unticked means clear.
    if (box->isChecked()) {
        TryDefaultChannel(output, bus);
        if (m_config)
            m_config->AddIdent(DefaultChannel(output, bus));
        ShowNames();
    } else {
        // Read before the entry is cleared, since both the confirmation and RemoveIdent need the
        // old channel.
        const std::int16_t assigned = Entry(output, bus);
        if (!ConfirmClearChannel(this, assigned, m_config, true)) {
            // When the user declines, the entry was never touched, so only the tick has to be put
            // back, again without running this handler.
            SetCheckedNoClick(box, true);
        } else {
            if (m_config)
                m_config->RemoveIdent(assigned);
            SetEntry(output, bus, 0);
            ShowNames();
        }
    }
    // Runs on every path above, so the row matches the final tick, including one that was just
    // restored.
    EnableRow(output);
}

void TTCanBusDiagnosticChannels::ButtonSelectChanClick(Output output)
{
    const int bus = SelectedBus();
    if (bus < 0)
        return;
    std::int16_t channel = Entry(output, bus);
    bool edited = false;
    // channel goes in as the current assignment and is read back only when the picker reports a
    // pick; DefaultChannel is passed along as the preset.
    const bool picked = PickChannel(this, channel, DefaultChannel(output, bus), kPickerCategory, m_config, &edited);
    if (picked)
        SetEntry(output, bus, channel);
    // The names are refreshed for an edit without a pick too, because a displayed name may have
    // changed while the entry stayed the same.
    if (picked || edited)
        ShowNames();
}

void TTCanBusDiagnosticChannels::ButtonOkClick()
{
    if (m_config != nullptr) {
        m_config->CommitIdentChanges();
        m_config->WriteImage().Edit([this](std::span<std::uint8_t> image) {
            // CommsSettings applies the same limit as in the constructor, so only bytes that were
            // loaded are written back. The whole block is copied, not just the channel entries, so
            // it replaces whatever those bytes hold by now.
            if (const std::span<std::uint8_t> comms = CommsSettings(m_config, image.data()); !comms.empty())
                std::memcpy(comms.data(), m_block.data(), comms.size());
        });
    }
    // Without a config there is nothing to save, and the window still closes as accepted.
    accept();
}

void TTCanBusDiagnosticChannels::FormClose(bool)
{
    // The argument is ignored, so the reset is the same however the window closes. ButtonOkClick
    // commits before it calls accept, so the commit precedes any reset on closing.
    if (m_config)
        m_config->ResetIdentChanges();
}
