/*
 * Puts the channel picker panel into a modal dialog with Edit, OK, Cancel and Help buttons, and
 * accepts a channel only after the checks in ButtonOkClick. Both constructors create the panel,
 * pass it to Build for the layout and then run FormCreate, which sets the callbacks and fills the
 * tree. From then on the selection lives in the panel: the dialog asks for it again whenever it
 * needs the channel and keeps no copy. Most setters just pass their value on to the panel, while
 * the validator stays here.
 */
#include "app/channels/channel_select_dialog.h"

#include "app/channels/channel_config_services.h"
#include "app/channels/channel_select.h"
#include "app/channels/channel_settings.h"
#include "app/channels/report_failures.h"
#include "app/channels/dialog_buttons.h"
#include "app/controls/std_controls.h"
#include "channels/units/data_types.h"
#include "device/device_config.h"
#include "foundation/prompt.h"
#include "platform/ansi_text.h"

#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

TFormChannelSelect::TFormChannelSelect(QWidget* owner, CChannelListFiler* filer, bool allowEdit,
                                       const IdentSet& channelIds, bool availableOnly, std::int16_t currentChannel)
    : TSetupDialog(owner)
    , m_filer(filer)
    , m_currentChannel(currentChannel)
    , m_availableOnly(availableOnly)
    , m_allowEdit(allowEdit)
{
    ChannelSelect = Build(std::make_unique<TChannelSelect>(this, filer, availableOnly, channelIds, currentChannel));
    // FormCreate works through ChannelSelect, so the pointer must be set before this call.
    FormCreate();
}

// A null config leaves m_filer null, and ButtonSettingsClick then returns without opening the
// settings.
TFormChannelSelect::TFormChannelSelect(QWidget* owner, CDeviceConfig* config, bool allowEdit,
                                       const IdentSet& channelIds, bool availableOnly, std::int16_t currentChannel)
    : TSetupDialog(owner)
    , m_filer(config != nullptr ? config->GetChannelListFiler() : nullptr)
    , m_currentChannel(currentChannel)
    , m_availableOnly(availableOnly)
    , m_allowEdit(allowEdit)
{
    ChannelSelect = Build(std::make_unique<TChannelSelect>(config, this, availableOnly, channelIds, currentChannel));
    FormCreate();
}

TFormChannelSelect::~TFormChannelSelect() = default;

TChannelSelect* TFormChannelSelect::Build(std::unique_ptr<TChannelSelect> picker)
{
    setObjectName(QStringLiteral("FormChannelSelect"));
    setWindowTitle(QStringLiteral("Select Channel"));
    // With CustomizeWindowHint, Qt shows only the decorations named here: title, system menu and
    // close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    resize(400, 480);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ChannelPanel = new QWidget(this);
    ChannelPanel->setObjectName(QStringLiteral("ChannelPanel"));
    auto* channelLayout = new QVBoxLayout(ChannelPanel);
    channelLayout->setContentsMargins(8, 8, 8, 0);
    layout->addWidget(ChannelPanel, 1);

    ButtonPanel = new QWidget(this);
    ButtonPanel->setObjectName(QStringLiteral("ButtonPanel"));
    // The margins of 9 above and below leave 41 - 18 = 23 pixels for the buttons.
    ButtonPanel->setFixedHeight(41);
    layout->addWidget(ButtonPanel);
    auto* buttons = new QHBoxLayout(ButtonPanel);
    buttons->setContentsMargins(8, 9, 8, 9);
    ButtonSettings = MakeDialogButton(QStringLiteral("&Edit..."), "ButtonSettings", ButtonPanel);
    ButtonOk = MakeDialogButton(QStringLiteral("OK"), "ButtonOk", ButtonPanel);
    ButtonOk->setDefault(true);
    ButtonCancel = MakeDialogButton(QStringLiteral("Cancel"), "ButtonCancel", ButtonPanel);
    ButtonHelp = MakeDialogButton(QStringLiteral("&Help"), "ButtonHelp", ButtonPanel);
    buttons->addWidget(ButtonSettings);
    // The stretch keeps Edit at the left edge and pushes the other three to the right.
    buttons->addStretch(1);
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonCancel);
    buttons->addWidget(ButtonHelp);

    connect(ButtonOk, &QPushButton::clicked, this, [this] { ReportFailures(this, [this] { ButtonOkClick(); }); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });
    connect(ButtonSettings, &QPushButton::clicked, this,
            [this] { ReportFailures(this, [this] { ButtonSettingsClick(); }); });

    // From here on the Qt parent deletes the panel, so the unique_ptr must give it up or it would
    // be deleted twice.
    TChannelSelect* panel = picker.release();
    panel->setParent(ChannelPanel);
    channelLayout->addWidget(panel);
    return panel;
}

void TFormChannelSelect::FormCreate()
{
    HelpContext = m_availableOnly ? 1087 : 1086;
    ButtonSettings->setVisible(m_allowEdit);

    ChannelSelect->OnSelectionChange = [this](QObject*) { EnableButtons(); };
    ChannelSelect->OnChannelDblClick = [this](QObject*) { ButtonOkClick(); };
    // A page switch can change the selected channel, because the panel reports that of its active
    // page; the buttons must follow.
    connect(ChannelSelect->PageControl1, &QTabWidget::currentChanged, this,
            [this] { ReportFailures(this, [this] { PageChange(); }); });

    IChannelFunctionsFrame* functions = ChannelSelect->FunctionSummary;
    // Exactly one of the two is on: generates when only available channels are offered, uses
    // otherwise.
    functions->SetShowUses(!m_availableOnly);
    functions->SetShowGenerates(m_availableOnly);
    functions->SetDisplayOption(m_availableOnly ? 1 : 2);

    // The setParent call in Build hides a widget, so the panel has to be shown again before it is
    // filled.
    ChannelSelect->show();
    ChannelSelect->ShowUnassignedControls = m_availableOnly;
    ChannelSelect->FillTree();
    // currentChanged fires only when the index changes, so the first button state and focus are
    // set by this direct call.
    PageChange();
}

void TFormChannelSelect::PageChange()
{
    EnableButtons();
    ChannelSelect->PageChange(this);
}

void TFormChannelSelect::EnableButtons()
{
    // Covers both empty answers: -1 from a panel with nothing selected and 0 without a panel.
    const bool picked = GetSelectedChannel() > 0;
    ButtonOk->setEnabled(picked);
    ButtonSettings->setEnabled(m_allowEdit && picked);
}

std::int16_t TFormChannelSelect::GetSelectedChannel() const
{
    return ChannelSelect != nullptr ? ChannelSelect->GetSelectedChannel() : 0;
}

void TFormChannelSelect::SetExcludedDataTypes(const std::set<std::int32_t>& dataTypes)
{
    ChannelSelect->SetExcludedDataTypes(dataTypes);
}

void TFormChannelSelect::SetAvailableChannels(const std::set<std::int32_t>& dataTypes)
{
    // The panel knows only exclusions, so the wanted types are turned into their complement: {2}
    // excludes every type from 0 to kDataTypeCount - 1 except 2. An empty set skips the loop and
    // so excludes nothing, rather than everything.
    std::set<std::int32_t> excluded;
    if (!dataTypes.empty()) {
        for (std::int32_t type = 0; type < kDataTypeCount; ++type) {
            if (dataTypes.count(type) == 0)
                excluded.insert(type);
        }
    }
    ChannelSelect->SetExcludedDataTypes(excluded);
}

void TFormChannelSelect::AddFilter(std::unique_ptr<ChannelSelectFilter> filter)
{
    ChannelSelect->AddFilter(std::move(filter));
}

void TFormChannelSelect::SelectChannel(std::int16_t id, std::int16_t categoryId)
{
    ChannelSelect->SelectChannel(id, categoryId, true);
}

void TFormChannelSelect::SearchFor(const QString& text)
{
    // The panel's SearchFor switches to the search page even for an empty text, so that case is
    // stopped here.
    if (!text.isEmpty())
        ChannelSelect->SearchFor(text);
}

void TFormChannelSelect::SetAlreadyGeneratedMessage(const QString& text)
{
    ChannelSelect->SetAlreadyGeneratedMessage(text);
}

void TFormChannelSelect::SetValidator(ChannelValidator validator, int context)
{
    m_validator = std::move(validator);
    m_validatorContext = context;
}

void TFormChannelSelect::ButtonOkClick()
{
    // Nothing closes the dialog until the checks below are passed.
    setResult(0);
    const std::int16_t id = GetSelectedChannel();
    // A double click arrives here through OnChannelDblClick without going through the OK button,
    // so the button's disabled state alone does not rule out a missing channel.
    if (id <= 0) {
        ShowMessageBox(QStringLiteral("You should select a channel or click on Cancel to exit."), windowTitle(),
                       MB_OK | MB_ICONINFORMATION);
        return;
    }
    // The caller's current channel is let through although it may be in the set. With current
    // channel 12 and the set {12, 30}, 12 passes and 30 is refused. When only available channels
    // are offered, the set is not consulted here.
    if (!m_availableOnly && id != m_currentChannel && ChannelSelect->GetChannelIdSet().count(id) != 0) {
        QString text = ChannelSelect->GetAlreadyGeneratedMessage();
        std::string source;
        CKvrConfigTree* tree = ChannelSelect->GetConfigTree();
        // The source can be named only with a configuration tree and a successful lookup;
        // otherwise the sentence just ends with a full stop.
        if (tree != nullptr && GetChannelConfigServices().GetChannelSourcePathName(*tree, id, source))
            text += QStringLiteral(" by\n\n\"") + AnsiToUnicode(source) + QStringLiteral("\"\n");
        else
            text += QStringLiteral(".");
        text += QStringLiteral("\nSelect a different channel.");
        ShowMessageBox(text, windowTitle(), MB_OK | MB_ICONINFORMATION);
        return;
    }
    // Without a validator the channel is accepted at once. When the validator returns false, the
    // dialog stays open with no further message from here.
    if (!m_validator || m_validator(id, m_validatorContext))
        accept();
}

void TFormChannelSelect::ButtonSettingsClick()
{
    const std::int16_t id = GetSelectedChannel();
    if (!m_allowEdit || id < 1 || m_filer == nullptr)
        return;
    TFormChannelSettings settings(this, m_filer, id);
    // Accepted alone is not enough: if nothing was changed, the labels and ChannelsEdited stay as
    // they are.
    if (settings.exec() == QDialog::Accepted && settings.Changed) {
        // Stays set even if the user later cancels this dialog, since the settings are already
        // stored by then.
        ChannelsEdited = true;
        // The original name is passed along because the dictionary already holds the new one, and
        // the rename in expressions needs both.
        ChannelSelect->OnChannelEdited(id, settings.GetOriginalName());
        // Selects the channel again after the relabelling, which may have rebuilt the search list.
        // The -1 means its first category, and false suppresses the message if it is no longer
        // offered.
        ChannelSelect->SelectChannel(id, -1, false);
    }
}

void TFormChannelSelect::FormClose(bool)
{
    // The page is recorded whatever the ok argument says.
    ChannelSelect->FormClose();
}
