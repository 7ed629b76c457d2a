// The logged-channel list of the logging setup: rows, sorting, buttons, the
// filter check box and the list edits.
#include "logging/windows/form_logging.h"
#include "logging/windows/form_logging_rate.h"

#include "app/channels/channel_config_services.h"
#include "app/channels/channel_multi_select.h"
#include "app/controls/std_controls.h"
#include "app/dialogs/dialog_seam.h"
#include "app/files/file_dialogs.h"
#include "app/controls/list_view.h"
#include "app/controls/list_view_helpers.h"
#include "channels/dictionary/channel_list.h"
#include "channels/ui/channel_select_filter.h"
#include "config/document/config_messages.h"
#include "config/document/device_config_helper_t.h"
#include "config/document/device_config_t.h"
#include "config/tree/device_config_tree.h"
#include "device/device_pin.h"
#include "device/quarn_device.h"
#include "device/validator.h"
#include "foundation/file_exceptions.h"
#include "foundation/file_open.h"
#include "foundation/named_directories.h"
#include "foundation/prompt.h"
#include "logging/logging_setup_file.h"
#include "platform/ansi_text.h"
#include "platform/exception.h"

#include <QLabel>

#include <algorithm>
#include <fstream>

namespace {

constexpr std::int32_t kFastestRate = 5000;
constexpr std::int16_t kFastestCode = kFastestAllowedRateCode;
constexpr std::int16_t kRate20Code = 4;
constexpr std::int16_t kRate25Code = 10;

// Offers the picker only channels that the snapshot of the list lacks.
class LoggingChannelSelectFilter : public ChannelSelectFilter {
public:
    explicit LoggingChannelSelectFilter(std::vector<LoggedChannel> snapshot) : m_snapshot(std::move(snapshot)) {}
    bool Accept(std::int16_t id, const CHANNEL_LIST_ENTRY&) const override
    {
        return std::none_of(m_snapshot.begin(), m_snapshot.end(),
                            [id](const LoggedChannel& channel) { return channel.channelId == id; });
    }

private:
    std::vector<LoggedChannel> m_snapshot;
};

void* RowData(LoggedChannel* channel)
{
    return static_cast<void*>(channel);
}

} // namespace

LoggedChannel* TFormLogging::RowChannel(int row) const
{
    return static_cast<LoggedChannel*>(ListViewItemData(ListViewNormalChannels, row));
}

std::vector<int> TFormLogging::SelectedRows() const
{
    std::vector<int> rows;
    for (int row = 0; row < ListViewItemCount(ListViewNormalChannels); ++row)
        if (ListViewIsItemSelected(ListViewNormalChannels, row))
            rows.push_back(row);
    return rows;
}

void TFormLogging::RefreshList()
{
    const QSignalBlocker blocker(ListViewNormalChannels);
    ListViewNormalChannels->setUpdatesEnabled(false);
    if (!m_channels.empty()) {
        // The placeholder row has no channel: it goes before the rows are filled.
        if (ListViewItemCount(ListViewNormalChannels) > 0 && RowChannel(0) == nullptr)
            ListViewClear(ListViewNormalChannels);
        // One index of the references for the whole fill, not a walk per row.
        CCfgChanDescList::CLookupBatch lookups(m_config != nullptr ? m_config->GetChanDescList() : nullptr);
        for (std::size_t i = 0; i < m_channels.size(); ++i)
            FillRow(static_cast<int>(i), m_channels[i].get());
        for (int row = ListViewItemCount(ListViewNormalChannels) - 1; row >= static_cast<int>(m_channels.size()); --row)
            ListViewDeleteItem(ListViewNormalChannels, row);
    } else {
        ListViewClear(ListViewNormalChannels);
        QTreeWidgetItem* item =
            ListViewSetCell(ListViewNormalChannels, 0, 0, QStringLiteral("No Channels currently logged"), nullptr);
        if (item != nullptr)
            item->setFlags(Qt::ItemIsEnabled);
    }
    SortRows();
    ListViewNormalChannels->setUpdatesEnabled(true);
}

void TFormLogging::FillRow(int row, LoggedChannel* channel)
{
    if (channel == nullptr)
        channel = RowChannel(row);
    if (channel == nullptr)
        return;
    QTreeWidgetItem* item =
        ListViewSetCell(ListViewNormalChannels, row, 0, ChannelName(channel->channelId), RowData(channel));
    if (item == nullptr)
        return;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    ListViewSetCell(ListViewNormalChannels, row, 1, AnsiToUnicode(GetLogRateName(channel->rateCode, BaseRate())),
                    nullptr);
    ListViewSetCell(ListViewNormalChannels, row, 2, QString(), nullptr);
    ListViewSetCellImage(ListViewNormalChannels, row, 0, -1);
    SetFilterIcon(row, channel->FilterApplied());
    // Red for a channel nothing in the configuration generates; the rate
    // and filter cells stay black.
    item->setForeground(0, IsChannelGenerated(channel->channelId) ? QColor(Qt::black) : QColor(Qt::red));
    item->setForeground(1, QColor(Qt::black));
    item->setForeground(2, QColor(Qt::black));
}

void TFormLogging::SetFilterIcon(int row, bool applied)
{
    if (RowChannel(row) == nullptr)
        return;
    ListViewSetCellImage(ListViewNormalChannels, row, 2, applied && row < kMaxChannels ? 0 : -1);
}

void TFormLogging::SortRows()
{
    const int count = ListViewItemCount(ListViewNormalChannels);
    if (count < 2 || RowChannel(0) == nullptr)
        return;
    const QSignalBlocker blocker(ListViewNormalChannels);
    QList<QTreeWidgetItem*> items = ListViewNormalChannels->invisibleRootItem()->takeChildren();
    const int column = m_sortColumn;
    const bool descending = m_descending[static_cast<std::size_t>(column)];
    const auto channel = [](const QTreeWidgetItem* item) {
        return static_cast<const LoggedChannel*>(item->data(0, TListView::DataRole).value<void*>());
    };
    const auto compare = [&](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        int order = 0;
        if (column == 0) {
            order = QString::compare(a->text(0), b->text(0), Qt::CaseInsensitive);
        } else if (column == 1) {
            const std::int32_t x = LogRateHzOf(channel(a)->rateCode);
            const std::int32_t y = LogRateHzOf(channel(b)->rateCode);
            order = x < y ? -1 : (x > y ? 1 : 0);
        } else {
            const bool x = channel(a)->FilterApplied();
            const bool y = channel(b)->FilterApplied();
            order = x == y ? 0 : (x ? 1 : -1);
        }
        return descending ? order > 0 : order < 0;
    };
    std::stable_sort(items.begin(), items.end(), compare);
    ListViewNormalChannels->addTopLevelItems(items);
}

void TFormLogging::ListViewNormalChannelsColumnClick(int column)
{
    if (column < 0 || column > 2)
        return;
    m_sortColumn = column;
    m_descending[static_cast<std::size_t>(column)] = !m_descending[static_cast<std::size_t>(column)];
    SortRows();
}

bool TFormLogging::HasMultipleSelection() const
{
    return !m_channels.empty() && ListViewSelectedCount(ListViewNormalChannels) > 1;
}

void TFormLogging::UpdateButtons()
{
    const bool has = !m_channels.empty();
    if (HasMultipleSelection()) {
        for (TStdButton* button : {ButtonAddNormalChannel, ButtonRemoveAllNormalChannels, ButtonSaveNormalChannels,
                                   ButtonLoadNormalChannels})
            button->setEnabled(false);
        ButtonChangeNormalChannel->setEnabled(true);
        ButtonRemoveNormalChannel->setEnabled(true);
        return;
    }
    const bool selected = has && ListViewSelectedCount(ListViewNormalChannels) > 0;
    ButtonAddNormalChannel->setEnabled(static_cast<int>(m_channels.size()) < kMaxChannels);
    ButtonChangeNormalChannel->setEnabled(selected);
    ButtonRemoveNormalChannel->setEnabled(selected);
    ButtonRemoveAllNormalChannels->setEnabled(has);
    ButtonSaveNormalChannels->setEnabled(has);
    ButtonLoadNormalChannels->setEnabled(true);
}

void TFormLogging::ListViewNormalChannelsSelectItem()
{
    if (m_closing)
        return;
    if (m_channels.empty()) {
        const QSignalBlocker blocker(ListViewNormalChannels);
        ListViewNormalChannels->clearSelection();
    }
    UpdateFilterCheckBox();
    UpdateButtons();
}

void TFormLogging::UpdateFilterCheckBox()
{
    if (m_settingFilter)
        return;
    bool any = false;
    bool all = true;
    for (const int row : SelectedRows()) {
        const LoggedChannel* channel = RowChannel(row);
        if (row >= kMaxChannels || channel == nullptr || !channel->filterAllowed)
            continue;
        any = any || channel->filtered;
        all = all && channel->filtered;
    }
    m_settingFilter = true;
    CheckBoxNormalFilterAllowed->setTristate(any && !all);
    if (any && all) {
        CheckBoxNormalFilterAllowed->setEnabled(true);
        CheckBoxNormalFilterAllowed->setCheckState(Qt::Checked);
    } else if (any) {
        CheckBoxNormalFilterAllowed->setEnabled(true);
        CheckBoxNormalFilterAllowed->setCheckState(Qt::PartiallyChecked);
    } else {
        CheckBoxNormalFilterAllowed->setEnabled(!all);
        CheckBoxNormalFilterAllowed->setCheckState(Qt::Unchecked);
    }
    m_settingFilter = false;
}

void TFormLogging::CheckBoxNormalFilterAllowedClick()
{
    if (!m_settingFilter)
        ApplyFilterCheckBox();
}

void TFormLogging::ApplyFilterCheckBox()
{
    // A click on the greyed box goes on to checked, never back to greyed.
    if (CheckBoxNormalFilterAllowed->checkState() == Qt::PartiallyChecked) {
        const QSignalBlocker blocker(CheckBoxNormalFilterAllowed);
        CheckBoxNormalFilterAllowed->setCheckState(Qt::Checked);
    }
    CheckBoxNormalFilterAllowed->setTristate(false);
    const bool value = CheckBoxNormalFilterAllowed->checkState() == Qt::Checked;
    bool changed = false;
    for (const int row : SelectedRows()) {
        LoggedChannel* channel = RowChannel(row);
        if (row >= kMaxChannels || channel == nullptr || !channel->filterAllowed || channel->filtered == value)
            continue;
        channel->filtered = value;
        SetFilterIcon(row, channel->FilterApplied());
        changed = true;
    }
    if (changed)
        UpdateFilterCheckBox();
}

bool TFormLogging::AcceptPickedChannel(std::int16_t id)
{
    if (id <= 0)
        return false;
    const bool logged = std::any_of(m_channels.begin(), m_channels.end(),
                                    [id](const auto& channel) { return channel->channelId == id; });
    if (!logged)
        return true;
    ShowMessageBox(QStringLiteral("The selected channel is already being logged in this section.\n\n"
                                  "Select a different channel or click Cancel."),
                   ActiveWindowCaption(), MB_OK | MB_ICONINFORMATION);
    return false;
}

void TFormLogging::ButtonAddNormalChannelClick()
{
    AddChannels(kMaxChannels);
    UpdateButtons();
}

void TFormLogging::AddChannels(int limit)
{
    if (m_config == nullptr)
        return;
    const LoggingChannelSelectFilter filter(Channels());
    IdentSet generated;
    GetChannelConfigServices().GetOutputChannels(*m_config, generated);
    IdentSet picked;
    const int room = std::max(0, limit - static_cast<int>(m_channels.size()));
    TFormChannelMultiSelect form(this, picked, &filter, static_cast<unsigned>(room), m_config, generated, true);
    form.CanAddChannel = [this](std::int16_t id, int) { return AcceptPickedChannel(id); };
    const ChannelList* dictionary = m_config->GetChannelList();
    // The picks count at the rates they will be added at, so the picker's
    // figure is the one this window shows once they are in.
    form.OnSelectionChanged = [this](std::int16_t, int, QLabel* label, const IdentSet* selection) {
        std::vector<LoggedChannel> estimate = Channels();
        if (selection != nullptr) {
            std::unique_ptr<CConfigTreeBase> tree;
            for (const std::int16_t id : *selection)
                estimate.emplace_back(id, PickedRateCode(id, tree), false, nullptr);
        }
        if (label != nullptr)
            label->setText(TimeAvailableText(estimate));
    };
    form.LogMemLabel->setText(LogMemEdit->text() + QStringLiteral(" MB"));
    if (IQuarnDevice* root = m_config->GetRootDevice()) {
        QStringList inactive;
        for (const IInputPin* pin : FindInactiveInputs(*root)) {
            // A channel that something generates all the same is offered.
            if (generated.count(pin->GetChannelId()) != 0)
                continue;
            const std::string channel = dictionary != nullptr
                ? dictionary->GetChannelName(pin->GetChannelId(), "Channel Not Found", "")
                : std::string("Channel Not Found");
            inactive << AnsiToUnicode(DescribeDevicePin(*pin) + ": " + channel);
        }
        form.ShowInactiveInputs(inactive);
    }

    if (ExecDialog(form) == QDialog::Accepted) {
        std::unique_ptr<CConfigTreeBase> tree;
        const QSignalBlocker blocker(ListViewNormalChannels);
        for (const std::int16_t id : picked) {
            if (m_channels.empty())
                ListViewClear(ListViewNormalChannels);
            const std::int16_t code = PickedRateCode(id, tree);
            m_channels.push_back(std::make_unique<LoggedChannel>(id, code, true, dictionary));
            const int row = ListViewItemCount(ListViewNormalChannels);
            FillRow(row, m_channels.back().get());
            if (QTreeWidgetItem* item = ListViewItemAt(ListViewNormalChannels, row))
                item->setSelected(true);
        }
        UpdateFilterCheckBox();
        UpdateSummary();
    }
    if (form.ChannelsEdited)
        RefreshOutputsAndConditions();
}

std::int16_t TFormLogging::PickedRateCode(std::int16_t id, std::unique_ptr<CConfigTreeBase>& tree)
{
    const ChannelList* dictionary = m_config != nullptr ? m_config->GetChannelList() : nullptr;
    CHANNEL_LIST_ENTRY entry;
    if (dictionary == nullptr || !dictionary->TryGetChannel(id, entry))
        return 0;
    // A default the table has no row for counts as the slowest rate.
    std::int16_t code =
        entry.DefaultRate >= 0 && entry.DefaultRate < kLogRateCount ? entry.DefaultRate : std::int16_t {0};
    if (LogRateHzOf(code) > kFastestRate)
        code = kFastestCode;
    CDeviceConfigHelperT<Dev_WFT>* helper = m_config->GetHelperT();
    if (code != kRate20Code || helper == nullptr)
        return code;
    if (tree == nullptr && !m_config->CreateConfigTree(tree, 0))
        tree.reset();
    auto* wft = dynamic_cast<CDeviceConfigTree<Dev_WFT>*>(tree.get());
    std::int16_t a = 0;
    std::int16_t b = 0;
    const std::int32_t rate = LogRates[kRate20Code];
    if (wft != nullptr && helper->GetChannelRates(id, *wft, &a, &b) && (rate < b ? b : a) % rate != 0)
        return kRate25Code;
    return code;
}

void TFormLogging::ListViewNormalChannelsDblClick()
{
    ChangeRates();
}

void TFormLogging::ChangeRates()
{
    const std::vector<int> rows = SelectedRows();
    if (!m_channels.empty() && ListViewItemCount(ListViewNormalChannels) > 0 && !rows.empty()) {
        std::vector<LoggedChannel*> channels;
        for (const int row : rows)
            if (LoggedChannel* channel = RowChannel(row))
                channels.push_back(channel);
        TFormLoggingChannel form(this, m_config, BaseRate(), channels);
        if (ExecDialog(form) == QDialog::Accepted)
            for (const int row : rows)
                FillRow(row, nullptr);
    }
    UpdateSummary();
}

void TFormLogging::ButtonRemoveNormalChannelClick()
{
    RemoveSelectedChannels();
    UpdateButtons();
}

void TFormLogging::RemoveSelectedChannels()
{
    if (m_channels.empty() || ListViewItemCount(ListViewNormalChannels) == 0)
        return;
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return;
    if (rows.size() > 1) {
        TFormMultiRemoveConfirm confirm(this);
        confirm.setWindowTitle(windowTitle());
        for (const int row : rows)
            confirm.AddChannel(ListViewCellText(ListViewNormalChannels, row, 0));
        if (ExecDialog(confirm) != IDYES)
            return;
    } else {
        const QString text = QStringLiteral("Are you sure you want to remove logging for\n") + QStringLiteral("the ")
                             + ListViewCellText(ListViewNormalChannels, rows.front(), 0)
                             + QStringLiteral(" channel ?");
        if (ShowMessageBox(text, windowTitle(), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
            return;
    }
    int highest = -1;
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        const LoggedChannel* channel = RowChannel(*row);
        const auto found = std::find_if(m_channels.begin(), m_channels.end(),
                                        [channel](const auto& owned) { return owned.get() == channel; });
        if (found == m_channels.end())
            continue;
        m_channels.erase(found);
        highest = std::max(highest, *row);
    }
    if (highest < 0)
        return;
    RefreshList();
    if (!m_channels.empty())
        ListViewSelectIndex(ListViewNormalChannels, std::min(highest, ListViewItemCount(ListViewNormalChannels) - 1));
    UpdateSummary();
}

void TFormLogging::ButtonRemoveAllNormalChannelsClick()
{
    RemoveAllChannels();
    UpdateButtons();
}

void TFormLogging::RemoveAllChannels()
{
    if (m_channels.empty())
        return;
    TFormMultiRemoveConfirm confirm(this);
    confirm.setWindowTitle(windowTitle());
    for (int row = 0; row < ListViewItemCount(ListViewNormalChannels); ++row)
        confirm.AddChannel(ListViewCellText(ListViewNormalChannels, row, 0));
    if (ExecDialog(confirm) != IDYES)
        return;
    m_channels.clear();
    RefreshList();
    UpdateSummary();
}

void TFormLogging::ButtonLoadNormalChannelsClick()
{
    LoadChannels(kMaxChannels);
    UpdateButtons();
}

void TFormLogging::LoadChannels(int limit)
{
    CQrnOpenDialog dialog(this, AnsiToUnicode(LoggingSetupFileTypeName()), QuarnLoggingSetupFilesDir,
                          LoggingSetupFilesDir, LoggingSetupFileExtension('1'));
    if (ExecDialog(dialog) != QDialog::Accepted || dialog.FileName.empty()) {
        UpdateSummary();
        return;
    }
    std::vector<LoggedChannel> file;
    {
        try {
            const std::unique_ptr<std::istream> in = OpenFileForRead(dialog.FileName);
            ReadLoggingSetupFile(file, *in, m_config != nullptr ? m_config->GetChannelList() : nullptr);
        } catch (const Exception& error) {
            ShowMessageBox(error.Message(), windowTitle(), MB_OK | MB_ICONWARNING);
            UpdateSummary();
            return;
        }
    }
    const auto inList = [this](std::int16_t id) {
        const auto found = std::find_if(m_channels.begin(), m_channels.end(),
                                        [id](const auto& channel) { return channel->channelId == id; });
        return found != m_channels.end() ? found->get() : nullptr;
    };
    const auto known = static_cast<int>(
        std::count_if(file.begin(), file.end(), [&](const LoggedChannel& c) { return inList(c.channelId) != nullptr; }));
    if (limit < static_cast<int>(file.size()) + static_cast<int>(m_channels.size()) - known) {
        ShowMessageBox(QStringLiteral("The selected file contains too many channels to include in the current list.\n"
                                      "Remove some of the existing channels and try again."),
                       windowTitle(), MB_OK | MB_ICONINFORMATION);
        UpdateSummary();
        return;
    }
    const int first = static_cast<int>(m_channels.size());
    CCfgChanDescList::CLookupBatch lookups(m_config != nullptr ? m_config->GetChanDescList() : nullptr);
    for (LoggedChannel channel : file) {
        if (!IsChannelGenerated(channel.channelId)) {
            ShowMessageBox(QStringLiteral("The channel '") + ChannelName(channel.channelId)
                               + QStringLiteral("' is not connected to any source and will not be logged."),
                           windowTitle(), MB_OK | MB_ICONINFORMATION);
            continue;
        }
        if (LogRateHzOf(channel.rateCode) > kFastestRate)
            channel.rateCode = kFastestCode;
        if (LoggedChannel* existing = inList(channel.channelId))
            existing->rateCode = channel.rateCode;
        else
            m_channels.push_back(std::make_unique<LoggedChannel>(channel));
    }
    RefreshList();
    ListViewSelectIndex(ListViewNormalChannels, first);
    UpdateSummary();
}

void TFormLogging::ButtonSaveNormalChannelsClick()
{
    SaveChannels();
}

void TFormLogging::SaveChannels()
{
    CQrnSaveDialog dialog(this, AnsiToUnicode(LoggingSetupFileTypeName()), QuarnLoggingSetupFilesDir,
                          LoggingSetupFilesDir, LoggingSetupFileExtension('1'));
    if (ExecDialog(dialog) != QDialog::Accepted || dialog.FileName.empty())
        return;
    try {
        std::ofstream out(dialog.FileName, std::ios::out | std::ios::binary | std::ios::trunc);
        if (!out.is_open())
            throw EFileCantWrite(dialog.FileName);
        WriteLoggingSetupFile(Channels(), out);
    } catch (const Exception& error) {
        ShowMessageBox(error.Message(), windowTitle(), MB_OK | MB_ICONWARNING);
    }
}
