/*
 * Runs the dialog for editing channel definitions: it shows the picker, opens the settings of the
 * picked channel and can put all channels back to their defaults. Edits go to the configuration's
 * channel list filer, and that filer's parent supplies the defaults, both for the bold marks and
 * for restoring. Changed records that an edit was stored or the defaults were restored. Without a
 * configuration there is no filer, and the handlers that need one return early.
 */
#include "app/channels/channel_options.h"

#include "app/channels/channel_config_services.h"
#include "app/channels/channel_select.h"
#include "app/channels/channel_settings.h"
#include "app/channels/dialog_buttons.h"
#include "app/dialogs/dialog_seam.h"
#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_filer.h"
#include "device/device_config.h"
#include "foundation/prompt.h"
#include "channels/dictionary/channel_list_entry.h"
#include "platform/ansi_text.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

namespace {

// Collects the ids that the configuration refers to, for a picker limited to available channels.
// Otherwise, or without a configuration or its reference list, the set stays empty.
IdentSet PickerIds(CDeviceConfig* config, bool availableOnly)
{
    IdentSet ids;
    if (availableOnly && config != nullptr) {
        if (CCfgChanDescList* references = config->GetChanDescList())
            references->CollectUsedIds(ids);
    }
    return ids;
}

} // namespace

TFormChannelOptions::TFormChannelOptions(CDeviceConfig* config, QWidget* owner, bool availableOnly)
    : TSetupDialog(owner)
    , m_config(config)
{
    setObjectName(QStringLiteral("FormChannelOptions"));
    setWindowTitle(QStringLiteral("Edit Channels"));
    resize(460, 520);
    if (config != nullptr)
        m_filer = config->GetChannelListFiler();

    auto* layout = new QVBoxLayout(this);
    ChannelPanel = new QWidget(this);
    ChannelPanel->setObjectName(QStringLiteral("ChannelPanel"));
    auto* panelLayout = new QVBoxLayout(ChannelPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ChannelPanel, 1);
    ButtonBottomPanel = new QWidget(this);
    ButtonBottomPanel->setObjectName(QStringLiteral("ButtonBottomPanel"));
    auto* buttons = new QHBoxLayout(ButtonBottomPanel);
    buttons->setContentsMargins(0, 0, 0, 0);
    ButtonChange = MakeDialogButton(QStringLiteral("&Edit..."), "ButtonChange", ButtonBottomPanel);
    ButtonRestoreDefaults =
        MakeDialogButton(QStringLiteral("&Restore Defaults..."), "ButtonRestoreDefaults", ButtonBottomPanel);
    ButtonClose = MakeDialogButton(QStringLiteral("Close"), "ButtonClose", ButtonBottomPanel);
    ButtonClose->setDefault(true);
    ButtonHelp = MakeDialogButton(QStringLiteral("&Help"), "ButtonHelp", ButtonBottomPanel);
    buttons->addWidget(ButtonChange);
    buttons->addWidget(ButtonRestoreDefaults);
    buttons->addStretch();
    buttons->addWidget(ButtonClose);
    buttons->addWidget(ButtonHelp);
    layout->addWidget(ButtonBottomPanel);

    ChannelSelect = new TChannelSelect(config, ChannelPanel, availableOnly, PickerIds(config, availableOnly), -1);
    panelLayout->addWidget(ChannelSelect);

    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });
    connect(ButtonRestoreDefaults, &QPushButton::clicked, this, [this] { ButtonRestoreDefaultsClick(); });
    connect(ButtonChange, &QPushButton::clicked, this, [this] { ButtonChangeClick(); });
    // Comes after the buttons and the picker are created, because it fills the tree and sets the
    // state of the edit button.
    FormCreate();
}

TFormChannelOptions::~TFormChannelOptions() = default;

void TFormChannelOptions::FormCreate()
{
    HelpContext = 1112;
    ChannelSelect->ShowUnassignedControls = false;
    ChannelSelect->ShowUnits = true;
    // Connected before the tree is filled; the page that is current at the start gets the same two
    // steps by direct calls below.
    connect(ChannelSelect->PageControl1, &QTabWidget::currentChanged, this, [this] {
        UpdateEditButton();
        ChannelSelect->PageChange(this);
    });
    ChannelSelect->OnSelectionChange = [this](QObject*) { UpdateEditButton(); };
    ChannelSelect->OnChannelDblClick = [this](QObject*) { ButtonChangeClick(); };
    // The bold tests and the repair of units are set before FillTree, so that they are in place
    // while the nodes are made.
    ChannelSelect->IsChannelBold = [this](std::int16_t id) { return IsChannelBold(id); };
    ChannelSelect->IsCategoryBold = [this](std::int16_t id) { return IsCategoryBold(id); };
    ChannelSelect->OnInvalidUnits = [this](std::int16_t id, QTreeWidgetItem* node) { InvalidUnits(id, node); };
    ChannelSelect->setVisible(true);
    ChannelSelect->FillTree();
    UpdateEditButton();
    ChannelSelect->PageChange(this);
}

bool TFormChannelOptions::IsChannelBold(std::int16_t id) const
{
    // Without a parent filer there are no defaults to compare with, so no channel counts as
    // modified.
    if (m_filer == nullptr || m_filer->GetParent() == nullptr)
        return false;
    return m_filer->GetChannelList()->IsChannelModified(id, *m_filer->GetParent()->GetChannelList());
}

bool TFormChannelOptions::IsCategoryBold(std::int16_t id) const
{
    if (m_filer == nullptr || m_filer->GetParent() == nullptr)
        return false;
    // Here the id is that of a category, not of a channel, and the same parent list serves as the
    // reference.
    return m_filer->GetChannelList()->IsCategoryModified(id, *m_filer->GetParent()->GetChannelList());
}

// Repairs a channel whose display units do not fit by taking them from the parent's definition,
// then tells the user. It gives up silently if either list lacks the channel.
void TFormChannelOptions::InvalidUnits(std::int16_t id, QTreeWidgetItem* categoryNode)
{
    if (m_filer == nullptr || m_filer->GetParent() == nullptr)
        return;
    CHANNEL_LIST_ENTRY own;
    CHANNEL_LIST_ENTRY parent;
    if (!m_filer->GetChannelList()->TryGetChannel(id, own)
        || !m_filer->GetParent()->GetChannelList()->TryGetChannel(id, parent))
        return;
    // The data type is copied along with the units, so that the two come from the same definition.
    // The name and other fields of the channel's own entry are kept.
    own.DataType = parent.DataType;
    own.Units = parent.Units;
    m_filer->AddChannel(id, own);
    // The category is used just for the message, so a missing node leaves its name empty and does
    // not stop the repair.
    const QString category = categoryNode != nullptr ? categoryNode->text(0) : QString();
    ShowMessageBox(QStringLiteral("The display units were invalid for the ")
                       + AnsiToUnicode(FixedFieldText(own.Name, CHANNEL_LIST_ENTRY::kNameSize))
                       + QStringLiteral(" channel (in the ") + category + QStringLiteral(" category).\n\n"),
                   QStringLiteral("Invalid Channel Data"), MB_OK | MB_ICONERROR);
}

void TFormChannelOptions::UpdateEditButton()
{
    // Agrees with the test in ButtonChangeClick: ids from 1 up can be edited.
    ButtonChange->setEnabled(ChannelSelect->GetSelectedChannel() > 0);
}

void TFormChannelOptions::ButtonChangeClick()
{
    const std::int16_t id = ChannelSelect->GetSelectedChannel();
    // Tested again here because a double click in the picker calls this handler without regard to
    // the button's state.
    if (id < 1 || m_filer == nullptr)
        return;
    TFormChannelSettings settings(this, m_filer, id);
    if (ExecDialog(settings) == QDialog::Accepted && settings.Changed) {
        Changed = true;
        // The earlier name goes to the picker together with the id; the channel is then selected
        // again so that the user keeps their place.
        ChannelSelect->OnChannelEdited(id, settings.GetOriginalName());
        ChannelSelect->SelectChannel(id, -1, false);
    }
}

void TFormChannelOptions::ButtonRestoreDefaultsClick()
{
    // The second button, No, is the default, so pressing Enter by habit does not discard the
    // settings.
    if (ShowMessageBox(QStringLiteral("Are you sure you want to restore the default channel settings for all channels ?"),
                       windowTitle(), MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2)
        == IDYES)
        RestoreAllDefaults();
}

void TFormChannelOptions::RestoreAllDefaults()
{
    if (m_filer == nullptr)
        return;
    // Expressions refer to channels by name, so the renaming has to happen before ResetToParent.
    // After the reset the edited names are gone and could no longer be found in the expressions.
    if (CChannelListFiler* parent = m_filer->GetParent()) {
        CKvrConfigTree* tree = ChannelSelect->GetConfigTree();
        IChannelConfigServices& services = GetChannelConfigServices();
        // The configuration is reached through the picker's tree. If either is missing, the
        // renaming is skipped but the reset below still takes place.
        CDeviceConfig* config = tree != nullptr ? services.GetTreeDeviceConfig(*tree) : nullptr;
        if (config != nullptr) {
            const ChannelList& defaults = *parent->GetChannelList();
            const ChannelList& own = *m_filer->GetChannelList();
            // Walks the default channels, so a channel that exists just in the configuration's own
            // list is not renamed.
            for (const auto& [id, listed] : defaults.GetChannels()) {
                CHANNEL_LIST_ENTRY current;
                CHANNEL_LIST_ENTRY original;
                if (!own.TryGetChannel(id, current) || !defaults.TryGetChannel(id, original))
                    continue;
                const std::string currentName = FixedFieldText(current.Name, CHANNEL_LIST_ENTRY::kNameSize);
                const std::string defaultName = FixedFieldText(original.Name, CHANNEL_LIST_ENTRY::kNameSize);
                // For example, if "Boost" is the edited name of a channel whose default is
                // "Manifold Pressure", expressions that use the first are changed to the second.
                // Equal names need no work.
                if (currentName != defaultName)
                    services.RenameChannelInExpressions(*config, currentName, defaultName);
            }
        }
    }
    m_filer->ResetToParent();
    Changed = true;
    // Follows the reset, so that the picker shows the restored names.
    ChannelSelect->Refresh();
}

void TFormChannelOptions::FormClose(bool)
{
    // Passes the closing on to the picker; whether the dialog was accepted makes no difference.
    ChannelSelect->FormClose();
}
