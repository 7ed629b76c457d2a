/*
 * Edits the properties of one or several telemetry channels in a single dialog. The constructor
 * builds the controls, fills the lists and then preselects each value that all channels share; a
 * value that differs is left unselected. OK reads "nothing selected" and "check box disabled" as
 * "leave this property alone", so these control states carry meaning between loading and saving.
 * Alias and alias unit can be edited for a single channel only. The channels are written in
 * ButtonOkClick alone, so Cancel has nothing to undo.
 */
#include "telemetry/form_w5_channel.h"

#include "app/controls/quarn_label.h"
#include "app/controls/std_controls.h"
#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_exceptions.h"
#include "channels/units/display_units.h"
#include "config/document/config_tables.h"
#include "device/device_config.h"
#include "foundation/form_placement.h"
#include "foundation/prompt.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <list>

namespace {

constexpr int kAliasLength = 39;
constexpr int kComboRows = 32;
// The rates offered: up to 100 per second, without 25 per second.
constexpr int kHighestOfferedRateIndex = 6;
constexpr int kUnofferedRateIndex = 10;
// Indexes into the rate table, not rates. OK gives beacon and distance channels these values
// whatever the user picked.
constexpr std::int16_t kBeaconRateIndex = 0;
constexpr std::int16_t kDistanceRateIndex = 3;

using Channel = CTelemetry2::CChannel;

// Returns null when the telemetry setup has no document; callers then fall back to fixed texts.
const ChannelList* Dictionary(const CTelemetry2& telemetry)
{
    const CDeviceConfig* document = telemetry.GetDeviceConfig();
    return document != nullptr ? document->GetChannelList() : nullptr;
}

// True when every channel gives the same value; that value.
template <class Value>
bool CommonValue(const std::vector<Channel*>& channels, Value (*value)(const CTelemetry2&, const Channel&),
                 const CTelemetry2& telemetry, Value& common)
{
    // The first channel sets the value the others are compared with, so the vector must not be
    // empty. The value is stored even when the channels differ; use it only if the result is true.
    common = value(telemetry, *channels.front());
    return std::all_of(channels.begin(), channels.end(),
                       [&](const Channel* c) { return value(telemetry, *c) == common; });
}

// Gives -1 when the channel's group is not found in the setup. Channels that all give -1 count as
// having a common value, unlike channels in different groups.
int GroupIndexOf(const CTelemetry2& telemetry, const Channel& channel)
{
    int index = -1;
    return telemetry.FindGroupIndex(channel.GetGroup(), index) ? index : -1;
}

// This and FilterOf return int so that they fit the function pointer of CommonValue and one int
// variable can serve group, rate and filter alike.
int RateIndexOf(const CTelemetry2&, const Channel& channel)
{
    return channel.GetRateIndex();
}

int FilterOf(const CTelemetry2&, const Channel& channel)
{
    return channel.GetFilter();
}

} // namespace

// Rates and groups are filled before ShowCommonValues, which can only select items that are
// already in the lists.
TFormW5Channel::TFormW5Channel(QWidget* owner, CTelemetry2& telemetry, std::vector<CTelemetry2::CChannel*> channels)
    : QDialog(owner), m_telemetry(telemetry), m_channels(std::move(channels))
{
    BuildControls();
    if (m_channels.size() == 1) {
        ShowOneChannel(*m_channels.front());
    } else {
        LabelChannelName->setText(QStringLiteral("(Multiple Channels Selected)"));
        // Both boxes stay unticked and disabled. ButtonOkClick clears an alias only if the box is
        // enabled, so the aliases and units of several channels survive OK.
        CheckBoxAlias->setEnabled(false);
        CheckBoxAliasUnit->setEnabled(false);
    }
    FillRates();
    FillGroups();
    ShowCommonValues();
}

void TFormW5Channel::BuildControls()
{
    setObjectName(QStringLiteral("FormW5Channel"));
    setWindowTitle(QStringLiteral("Channel Properties"));

    GroupBoxChannel = new QGroupBox(QStringLiteral("Channel"), this);
    GroupBoxChannel->setObjectName(QStringLiteral("GroupBoxChannel"));
    LabelChannelName = new TQuarnLabel(GroupBoxChannel);
    LabelChannelName->setObjectName(QStringLiteral("LabelChannelName"));
    LabelChannelName->setText(QStringLiteral("<channel name>"));
    ComboBoxGroups = new TStdComboBox(GroupBoxChannel);
    ComboBoxGroups->setObjectName(QStringLiteral("ComboBoxGroups"));
    ComboBoxGroups->setMaxVisibleItems(kComboRows);
    ComboBoxRates = new TStdComboBox(GroupBoxChannel);
    ComboBoxRates->setObjectName(QStringLiteral("ComboBoxRates"));
    ComboBoxRates->setMaxVisibleItems(kComboRows);
    // The radio buttons get a parent of their own because Qt makes radio buttons with the same
    // parent exclusive: ticking one releases the other three.
    auto* filters = new QWidget(GroupBoxChannel);
    RadioFilterNone = new TStdRadioButton(QStringLiteral("None"), filters);
    RadioFilterNone->setObjectName(QStringLiteral("RadioFilterNone"));
    RadioFilterMin = new TStdRadioButton(QStringLiteral("Minimum"), filters);
    RadioFilterMin->setObjectName(QStringLiteral("RadioFilterMin"));
    RadioFilterMax = new TStdRadioButton(QStringLiteral("Maximum"), filters);
    RadioFilterMax->setObjectName(QStringLiteral("RadioFilterMax"));
    RadioFilterAvg = new TStdRadioButton(QStringLiteral("Average"), filters);
    RadioFilterAvg->setObjectName(QStringLiteral("RadioFilterAvg"));
    auto* filterLayout = new QHBoxLayout(filters);
    filterLayout->setContentsMargins(0, 0, 0, 0);
    for (TStdRadioButton* radio : {RadioFilterNone, RadioFilterMin, RadioFilterMax, RadioFilterAvg})
        filterLayout->addWidget(radio);
    filterLayout->addStretch();
    auto* channelLayout = new QFormLayout(GroupBoxChannel);
    channelLayout->addRow(QStringLiteral("Name :"), LabelChannelName);
    channelLayout->addRow(QStringLiteral("Group :"), ComboBoxGroups);
    channelLayout->addRow(QStringLiteral("Rate :"), ComboBoxRates);
    channelLayout->addRow(QStringLiteral("Filter :"), filters);

    GroupBoxAlias = new QGroupBox(QStringLiteral("Alias"), this);
    GroupBoxAlias->setObjectName(QStringLiteral("GroupBoxAlias"));
    CheckBoxAlias = new TStdCheckBox(QStringLiteral("Name :"), GroupBoxAlias);
    CheckBoxAlias->setObjectName(QStringLiteral("CheckBoxAlias"));
    EditAlias = new QLineEdit(GroupBoxAlias);
    EditAlias->setObjectName(QStringLiteral("EditAlias"));
    EditAlias->setMaxLength(kAliasLength);
    // The alias edit and the unit list start disabled and follow their check boxes through the two
    // click handlers.
    EditAlias->setEnabled(false);
    CheckBoxAliasUnit = new TStdCheckBox(QStringLiteral("Unit :"), GroupBoxAlias);
    CheckBoxAliasUnit->setObjectName(QStringLiteral("CheckBoxAliasUnit"));
    ComboBoxUnits = new TStdComboBox(GroupBoxAlias);
    ComboBoxUnits->setObjectName(QStringLiteral("ComboBoxUnits"));
    ComboBoxUnits->setEnabled(false);
    auto* aliasLayout = new QFormLayout(GroupBoxAlias);
    aliasLayout->addRow(CheckBoxAlias, EditAlias);
    aliasLayout->addRow(CheckBoxAliasUnit, ComboBoxUnits);

    ButtonOk = new TStdButton(QStringLiteral("OK"), this);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    ButtonOk->setDefault(true);
    ButtonCancel = new TStdButton(QStringLiteral("Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonHelp = new TStdButton(QStringLiteral("&Help"), this);
    ButtonHelp->setObjectName(QStringLiteral("ButtonHelp"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonCancel);
    buttons->addWidget(ButtonHelp);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBoxChannel);
    layout->addWidget(GroupBoxAlias);
    layout->addLayout(buttons);
    // Ties the window to the size hint of its layout, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(360);

    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    // clicked is emitted for user input but not for setChecked, so code that ticks a box must call
    // the handler itself, as ShowOneChannel does.
    connect(CheckBoxAlias, &QAbstractButton::clicked, this, [this] { CheckBoxAliasClick(); });
    connect(CheckBoxAliasUnit, &QAbstractButton::clicked, this, [this] { CheckBoxAliasUnitClick(); });
}

// Loads name, alias and unit of the only selected channel. Group, rate and filter come later from
// ShowCommonValues, for which one channel is just the simplest case.
void TFormW5Channel::ShowOneChannel(const CTelemetry2::CChannel& channel)
{
    const ChannelList* dictionary = Dictionary(m_telemetry);
    const std::int16_t id = channel.GetChannelId();
    // Without a dictionary a positive id such as 7 shows "Channel Not Found", while 0 or a
    // negative id shows an empty name.
    LabelChannelName->setText(AnsiToUnicode(
        dictionary != nullptr ? dictionary->GetChannelName(id, "Channel Not Found", "")
                              : (id > 0 ? std::string("Channel Not Found") : std::string())));
    if (!channel.GetAlias().empty()) {
        CheckBoxAlias->setChecked(true);
        CheckBoxAliasClick();
        EditAlias->setText(AnsiToUnicode(channel.GetAlias()));
    }
    try {
        // A missing dictionary takes the same way out as an unknown channel: the handler below
        // switches the unit controls off.
        if (dictionary == nullptr)
            throw EChannelNotFound();
        // The data type of the channel's base units decides which units are offered; each item
        // carries its unit id as data, which is what OK stores.
        const std::int32_t dataType = dictionary->GetBaseDisplayUnits(id).GetDataType();
        std::list<UNITS_INFO> units;
        DisplayUnits::GetUnitsInfoList(dataType, units);
        for (const UNITS_INFO& unit : units)
            ComboBoxUnits->addItem(AnsiToUnicode(DisplayUnits(dataType, unit.Id, 0, 0).GetUnitsDescription()),
                                   static_cast<int>(unit.Id));
        if (ComboBoxUnits->count() > 0)
            ComboBoxUnits->setCurrentIndex(0);
        if (ComboBoxUnits->count() < 2)
            ComboBoxUnits->setEnabled(false);
        std::int16_t unit = channel.GetDisplayUnit();
        // -1 means that the channel has no unit of its own. The list then shows the dictionary's
        // display unit with the box unticked, so ticking it starts from the usual unit.
        if (unit == -1) {
            unit = dictionary->GetDisplayUnits(id).GetUnits();
        } else {
            CheckBoxAliasUnit->setChecked(true);
            CheckBoxAliasUnitClick();
        }
        // A unit that is not in the list falls back to the first item.
        if (!SelectComboObject(*ComboBoxUnits, unit) && ComboBoxUnits->count() > 0)
            ComboBoxUnits->setCurrentIndex(0);
    } catch (const EChannelNotFound&) {
        // Disabled and unticked, the box makes OK skip the unit, so a unit already stored in the
        // channel is kept.
        CheckBoxAliasUnit->setEnabled(false);
        ComboBoxUnits->setEnabled(false);
    }
}

// Collects rate indexes, not rates. The item data keeps the index, because after sorting the
// position in the list no longer matches it.
void TFormW5Channel::FillRates()
{
    std::vector<int> offered;
    for (int index = 0; index < CTelemetry2::kRateCount; ++index) {
        // The limit compares rates rather than indexes: index 10 lies above index 6 but stands for
        // a lower rate, so it has to be left out by name.
        if (index != kUnofferedRateIndex
            && CTelemetry2::GetRate(index) <= CTelemetry2::GetRate(kHighestOfferedRateIndex))
            offered.push_back(index);
    }
    std::sort(offered.begin(), offered.end(),
              [](int a, int b) { return CTelemetry2::GetRate(a) < CTelemetry2::GetRate(b); });
    for (const int index : offered)
        ComboBoxRates->addItem(QString::fromStdString(GetRateText(LOG_RATE_NAMES[static_cast<std::size_t>(index)], 0)),
                               index);
}

void TFormW5Channel::FillGroups()
{
    for (int group = 0; group < CTelemetry2::kGroupCount; ++group)
        ComboBoxGroups->addItem(QString::fromLatin1(TELEMETRY_GROUP_NAMES[static_cast<std::size_t>(group)]), group);
}

// Selects what all channels have in common. With rate indexes 3 and 5 the rate list stays blank,
// OK reads -1 from it and both channels keep their rates.
void TFormW5Channel::ShowCommonValues()
{
    // Qt selects the first item when an empty combo box is filled; without this reset, differing
    // channels would appear to share that item and OK would write it to all of them.
    ComboBoxGroups->setCurrentIndex(-1);
    ComboBoxRates->setCurrentIndex(-1);
    int value = 0;
    if (CommonValue(m_channels, &GroupIndexOf, m_telemetry, value))
        SelectComboObjectOrFirst(*ComboBoxGroups, value);
    if (CommonValue(m_channels, &RateIndexOf, m_telemetry, value))
        SelectComboObjectOrFirst(*ComboBoxRates, value);
    // When the filters differ no radio button is ticked, and OK then changes no filter.
    if (CommonValue(m_channels, &FilterOf, m_telemetry, value)) {
        switch (value) {
        case CTelemetry2::kFilterMinimum: RadioFilterMin->setChecked(true); break;
        case CTelemetry2::kFilterMaximum: RadioFilterMax->setChecked(true); break;
        case CTelemetry2::kFilterAverage: RadioFilterAvg->setChecked(true); break;
        default: RadioFilterNone->setChecked(true); break;
        }
    }
}

// Checks the alias only while its box is ticked; an alias of nothing but spaces counts as empty.
bool TFormW5Channel::ValidateAlias()
{
    if (CheckBoxAlias->isChecked() && EditAlias->text().trimmed().isEmpty()) {
        ShowMessageBox(QStringLiteral("You must enter a valid alias."), windowTitle(), MB_OK | MB_ICONINFORMATION);
        EditAlias->setFocus();
        return false;
    }
    return true;
}

// Applies the selected values to each channel in turn, then shows at most one warning per kind of
// fixed-rate channel and closes. Only a missing alias stops it, and that is checked before the
// first channel is touched.
void TFormW5Channel::ButtonOkClick()
{
    if (!ValidateAlias())
        return;
    // A null group, like a rate of -1 below, means that no common value was selected and the
    // channels keep their own.
    CTelemetry2::CGroup* group =
        ComboBoxGroups->currentIndex() >= 0 ? &m_telemetry.GetGroup(GetComboObject(*ComboBoxGroups)) : nullptr;
    const int rate = ComboBoxRates->currentIndex() >= 0 ? GetComboObject(*ComboBoxRates) : -1;
    bool beaconWarning = false;
    bool distanceWarning = false;
    for (Channel* channel : m_channels) {
        const std::int16_t id = channel->GetChannelId();
        const bool beacon = IsBeaconChannelId(id);
        const bool distance = IsDistanceChannelId(id);
        if (rate != -1) {
            // A fixed rate is only worth a warning when the value is sent unfiltered.
            const bool unfiltered = RadioFilterNone->isChecked();
            // With no filter, a beacon channel given rate index 3 sets the warning and skips the
            // assignment. With the minimum filter the same choice gives no warning; index 3 is set
            // and replaced by 0 just below.
            if (unfiltered && beacon && rate != kBeaconRateIndex)
                beaconWarning = true;
            else if (unfiltered && distance && rate != kDistanceRateIndex)
                distanceWarning = true;
            else
                channel->SetRateIndex(static_cast<std::int16_t>(rate));
        }
        // Runs even when no rate was selected, so after OK a beacon or distance channel has its
        // fixed rate in any case.
        if (beacon)
            channel->SetRateIndex(kBeaconRateIndex);
        else if (distance)
            channel->SetRateIndex(kDistanceRateIndex);

        // A channel already in the chosen group is left where it is and does not count as a group
        // change. Otherwise it leaves its old group before joining the new one, so it is not
        // listed in both.
        if (group != nullptr && group != channel->GetGroup()) {
            if (channel->GetGroup() != nullptr)
                channel->GetGroup()->RemoveChannel(channel, false);
            group->AddChannel(channel);
            m_groupsChanged = true;
        }

        if (RadioFilterNone->isChecked())
            channel->EnableFilter(CTelemetry2::kFilterNone, true);
        else if (RadioFilterMin->isChecked())
            channel->EnableFilter(CTelemetry2::kFilterMinimum, true);
        else if (RadioFilterMax->isChecked())
            channel->EnableFilter(CTelemetry2::kFilterMaximum, true);
        else if (RadioFilterAvg->isChecked())
            channel->EnableFilter(CTelemetry2::kFilterAverage, true);

        // Three cases: a ticked box stores the text, an unticked but enabled box clears the alias,
        // and a disabled box leaves it alone.
        if (CheckBoxAlias->isChecked())
            channel->SetAlias(UnicodeToAnsi(EditAlias->text()));
        else if (CheckBoxAlias->isEnabled())
            channel->SetAlias(std::string());

        // Works like the alias, with -1 as the cleared value. A ticked box with nothing selected
        // in the list also clears the unit.
        if (CheckBoxAliasUnit->isChecked() && ComboBoxUnits->currentIndex() >= 0)
            channel->SetDisplayUnit(static_cast<std::int16_t>(GetComboObject(*ComboBoxUnits)));
        else if (CheckBoxAliasUnit->isEnabled())
            channel->SetDisplayUnit(-1);
    }
    const bool one = m_channels.size() == 1;
    // Shown after the loop, so ten beacon channels give one message and not ten. The other changes
    // have been made by then.
    if (beaconWarning)
        ShowMessageBox(one ? QStringLiteral("The rate for this channel is fixed and has not been changed.")
                           : QStringLiteral("Beacon channel rates are fixed and have not been changed."),
                       windowTitle(), MB_OK | MB_ICONWARNING);
    if (distanceWarning)
        ShowMessageBox(one ? QStringLiteral("This rate for this channel is fixed and has not been changed.")
                           : QStringLiteral("Distance channel rates are fixed and have not been changed."),
                       windowTitle(), MB_OK | MB_ICONWARNING);
    accept();
}

void TFormW5Channel::CheckBoxAliasClick()
{
    EditAlias->setEnabled(CheckBoxAlias->isChecked());
}

void TFormW5Channel::CheckBoxAliasUnitClick()
{
    ComboBoxUnits->setEnabled(CheckBoxAliasUnit->isChecked());
}

void TFormW5Channel::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    PlaceFormWindow(width(), height(), nullptr, this);
}
