/*
 * Gives a set of channels one logging rate and asks for confirmation before channels lose their
 * logging. The rate dialog fills its list once, during construction: the table's rates are
 * narrowed channel by channel, and each surviving row carries its rate code. OK takes that code
 * back from the row, compares it with the recommended ranges and writes it through the caller's
 * pointers, which therefore have to outlive the dialog. The removal dialog shows the rows handed
 * to it and returns the answer as its result code.
 */
#include "logging/windows/form_logging_rate.h"

#include "app/channels/dialog_buttons.h"
#include "app/help/html_help.h"
#include "app/controls/list_view.h"
#include "app/controls/list_view_helpers.h"
#include "channels/dictionary/channel_list.h"
#include "config/document/device_config_helper_t.h"
#include "config/document/device_config_t.h"
#include "config/tree/device_config_tree.h"
#include "device/kvr/dev_wft.h"
#include "foundation/form_placement.h"
#include "foundation/prompt.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

// An upper limit on top of what Dev_WFT allows, in the same unit as LogRates.
constexpr std::int32_t kFastestRate = 5000;
constexpr int kListedNotes = 10;

// The first code of the rate.
std::int32_t CodeOfRate(std::int32_t rate)
{
    // The scan runs upwards, so the lowest code wins where two codes share a rate.
    for (std::int32_t code = 0; code < kLogRateCount; ++code)
        if (LogRates[static_cast<std::size_t>(code)] == rate)
            return code;
    // Code 0 also stands for a rate that is absent from the table. BuildRateList passes in only
    // rates it read from that table.
    return 0;
}

// Guards codes that come from a list row or a dictionary entry before they are used with the rate
// table.
bool KnownCode(std::int32_t code)
{
    return code >= 0 && code < kLogRateCount;
}

} // namespace

// Moving the vector takes over the list of pointers, not the channels, so edits made on OK reach
// the caller's objects.
TFormLoggingChannel::TFormLoggingChannel(QWidget* owner, CDeviceConfig* config, int baseRate,
                                         std::vector<LoggedChannel*> channels)
    : QDialog(owner), m_channels(std::move(channels)), m_config(config), m_baseRate(baseRate)
{
    setObjectName(QStringLiteral("TFormLoggingChannel"));
    setWindowTitle(QStringLiteral("Change Logging Rate"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    auto* channelCaption = new QLabel(QStringLiteral("Channel :"), this);
    LabelChannel = new QLabel(this);
    LabelChannel->setObjectName(QStringLiteral("LabelChannel"));
    LabelChannel->setMinimumWidth(260);
    auto* rateCaption = new QLabel(QStringLiteral("&Rate :"), this);
    ListBoxRate = new QListWidget(this);
    ListBoxRate->setObjectName(QStringLiteral("ListBoxRate"));
    ListBoxRate->setMinimumHeight(200);
    // Alt+R on the caption moves the focus to the list, since a label takes none itself.
    rateCaption->setBuddy(ListBoxRate);
    ButtonOk = MakeDialogButton(QStringLiteral("OK"), "ButtonOk", this);
    ButtonOk->setDefault(true);
    ButtonCancel = MakeDialogButton(QStringLiteral("Cancel"), "ButtonCancel", this);
    ButtonHelp = MakeDialogButton(QStringLiteral("&Help"), "ButtonHelp", this);

    auto* fields = new QVBoxLayout;
    fields->addWidget(channelCaption);
    fields->addWidget(LabelChannel);
    fields->addWidget(rateCaption);
    fields->addWidget(ListBoxRate, 1);
    auto* buttons = new QVBoxLayout;
    for (TStdButton* button : {ButtonOk, ButtonCancel, ButtonHelp})
        buttons->addWidget(button);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);

    // Not wired straight to accept(): the handler may decide to keep the dialog open, when no row
    // is chosen or the warning is declined.
    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(ListBoxRate, &QListWidget::itemDoubleClicked, this, [this] { ButtonOkClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });

    // Comes last because it writes to the label, the list and the OK button, which must exist by
    // then.
    BuildRateList();
}

// List rows and the warning text both get their names here, so a code reads the same in either
// place.
QString TFormLoggingChannel::RateName(std::int32_t code) const
{
    return AnsiToUnicode(GetLogRateName(code, m_baseRate));
}

// An id of zero or below gives an empty string. A positive id without a configuration or channel
// list gives "Channel Not Found", the same text that is handed to the lookup.
QString TFormLoggingChannel::ChannelName(std::int16_t id) const
{
    if (id <= 0)
        return {};
    const ChannelList* list = m_config != nullptr ? m_config->GetChannelList() : nullptr;
    return AnsiToUnicode(list != nullptr ? list->GetChannelName(id, "Channel Not Found", "") : "Channel Not Found");
}

// Zero stands for "no channel", for an empty vector as well as a null first entry; ChannelName
// turns it into an empty text.
std::int16_t TFormLoggingChannel::FirstChannelId() const
{
    return m_channels.empty() || m_channels.front() == nullptr ? std::int16_t {0} : m_channels.front()->channelId;
}

QString TFormLoggingChannel::FirstChannelName() const
{
    return ChannelName(FirstChannelId());
}

// Collects the candidate rates, then walks the channels once, both to strike out unsuitable rates
// and to find the default and current codes they share, and finally fills the list.
void TFormLoggingChannel::BuildRateList()
{
    std::vector<std::int32_t> rates;
    // A base rate of 0 opens the whole table; with any other base rate only codes 0 to 6 are
    // considered.
    const std::int32_t lastCode = m_baseRate == 0 ? kLogRateCount - 1 : 6;
    for (std::int32_t code = 0; code <= lastCode; ++code) {
        const std::int32_t rate = LogRates[static_cast<std::size_t>(code)];
        if (rate <= kFastestRate && Dev_WFT::IsLoggingRateAllowed(rate))
            rates.push_back(rate);
    }
    // Rows appear in ascending order of rate, whatever the order of the codes.
    std::sort(rates.begin(), rates.end());

    // The cast gives null for a null configuration or one of another kind. Tree and helper then
    // stay null too, and the channels strike out no rates.
    auto* kvr = dynamic_cast<CDeviceConfigT<Dev_WFT>*>(m_config);
    // Owns the tree for the whole function; the typed pointer below only looks into it, so this
    // must live until the channel loop is over.
    std::unique_ptr<CConfigTreeBase> created;
    CDeviceConfigTree<Dev_WFT>* tree = nullptr;
    if (kvr != nullptr && kvr->CreateConfigTree(created, 0))
        tree = dynamic_cast<CDeviceConfigTree<Dev_WFT>*>(created.get());
    CDeviceConfigHelperT<Dev_WFT>* helper = kvr != nullptr ? kvr->GetHelperT() : nullptr;
    const ChannelList* dictionary = m_config != nullptr ? m_config->GetChannelList() : nullptr;

    LabelChannel->setText(m_channels.size() < 2 ? FirstChannelName() : QStringLiteral("(Multiple Channels Selected)"));

    // The default and the current rate the channels share, while they do.
    // Plain values beside their flags: the optional kind sets the compiler
    // guessing about a value it never reads unset.
    std::int32_t commonDefaultCode = 0;
    bool haveDefault = false;
    // Once set, this stays set. With defaults 3, 5, 3 the second channel clears haveDefault;
    // without this flag the third would set it again and 3 would be marked as if all agreed.
    bool defaultsDiffer = false;
    std::int32_t commonCurrentCode = 0;
    bool haveCurrent = false;
    bool currentsDiffer = false;
    for (const LoggedChannel* channel : m_channels) {
        if (channel == nullptr)
            continue;
        CHANNEL_LIST_ENTRY entry;
        // A channel the dictionary does not know has no say in the common default.
        if (!defaultsDiffer && dictionary != nullptr && dictionary->TryGetChannel(channel->channelId, entry)) {
            if (!haveDefault) {
                commonDefaultCode = entry.DefaultRate;
                haveDefault = true;
            } else if (commonDefaultCode != entry.DefaultRate) {
                haveDefault = false;
                defaultsDiffer = true;
            }
        }
        // The current code comes from the channel itself, so this comparison also covers channels
        // that are not in the dictionary.
        if (!currentsDiffer) {
            if (!haveCurrent) {
                commonCurrentCode = channel->rateCode;
                haveCurrent = true;
            } else if (commonCurrentCode != channel->rateCode) {
                haveCurrent = false;
                currentsDiffer = true;
            }
        }
        std::int16_t a = 0;
        std::int16_t b = 0;
        if (helper != nullptr && tree != nullptr && helper->GetChannelRates(channel->channelId, *tree, &a, &b)) {
            // All channels erase from the same vector, so what remains suits each one whose rates
            // could be read.
            std::erase_if(rates, [a, b](std::int32_t rate) {
                // A rate below b must divide b; any other must divide a. With a = 1000 and b =
                // 100, 50 stays (100 % 50 = 0) and 200 stays (1000 % 200 = 0), while 30 goes (100
                // % 30 = 10) and 2000 goes (1000 % 2000 = 1000).
                const std::int32_t base = rate < b ? b : a;
                return base % rate != 0;
            });
        }
    }

    ListBoxRate->clear();
    if (rates.empty()) {
        ListBoxRate->addItem(QStringLiteral("No logging rates available"));
        ButtonOk->setEnabled(false);
        return;
    }
    for (const std::int32_t rate : rates) {
        // Sorting and erasing worked on bare rates, so the code has to be looked up again.
        const std::int32_t code = CodeOfRate(rate);
        QString name = RateName(code);
        if (haveDefault && commonDefaultCode == code)
            name += QStringLiteral(" (default)");
        // Passing the list as parent both appends the item and hands over its ownership.
        auto* item = new QListWidgetItem(name, ListBoxRate);
        // The text is only for reading; ButtonOkClick gets the code back from the row.
        item->setData(kItemObjectRole, code);
    }
    // Channels with differing current rates get no preselected row from here.
    if (haveCurrent)
        SelectListObjectOrFirst(*ListBoxRate, commonCurrentCode);
}

// Everything that can stop the change comes before the first write, so declining the warning
// leaves all channels as they were.
void TFormLoggingChannel::ButtonOkClick()
{
    // The early returns below leave the dialog open with this result; only done() at the end
    // replaces it.
    setResult(QDialog::Rejected);
    // Nothing to apply while no rate is chosen.
    if (ListBoxRate->currentRow() < 0)
        return;
    std::int32_t code = GetListObject(*ListBoxRate);
    if (!KnownCode(code))
        code = 0;
    const std::int32_t rate = LogRates[static_cast<std::size_t>(code)];

    struct Note {
        QString name;
        QString recommendation;
    };
    std::vector<Note> notes;
    const ChannelList* dictionary = m_config != nullptr ? m_config->GetChannelList() : nullptr;
    for (const LoggedChannel* channel : m_channels) {
        CHANNEL_LIST_ENTRY entry;
        // No warning arises for a channel that is missing from the dictionary or has its check
        // switched off.
        if (channel == nullptr || dictionary == nullptr || !dictionary->TryGetChannel(channel->channelId, entry)
            || entry.CheckRecommendedRate == 0)
            continue;
        // A range the table cannot name is no range.
        if (!KnownCode(entry.MinRecommendedRate) || !KnownCode(entry.MaxRecommendedRate))
            continue;
        // Rates are compared, not codes, and both ends belong to the range: for 10 to 100, a rate
        // of 100 passes and 200 is noted.
        if (rate >= LogRateHzOf(entry.MinRecommendedRate) && rate <= LogRateHzOf(entry.MaxRecommendedRate))
            continue;
        notes.push_back({ChannelName(channel->channelId), QStringLiteral("Recommended : ") + QStringLiteral(" from ")
                                                              + RateName(entry.MinRecommendedRate)
                                                              + QStringLiteral(" to ")
                                                              + RateName(entry.MaxRecommendedRate)});
    }
    if (!notes.empty()) {
        qsizetype width = 0;
        // Only names that will be printed count towards the padding, so a long name further down
        // does not widen the column.
        for (std::size_t i = 0; i < notes.size() && i < kListedNotes; ++i)
            width = std::max(width, notes[i].name.size());
        QString text =
            QStringLiteral("The selected logging rate is outside the recommended range for the following channels:\n\n");
        for (std::size_t i = 0; i < notes.size(); ++i) {
            text += notes[i].name.leftJustified(width) + QLatin1Char('\t') + notes[i].recommendation
                    + QLatin1Char('\n');
            if (i + 1 == kListedNotes) {
                text += QStringLiteral("...\n");
                break;
            }
        }
        text += QStringLiteral("\nAre you sure you want to use the selected logging rates ?");
        // The second button, No, is the default, so a hasty Enter does not confirm. Any answer but
        // Yes returns to the open dialog.
        if (ShowMessageBox(text, windowTitle(), MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2) != IDYES)
            return;
    }
    for (LoggedChannel* channel : m_channels)
        if (channel != nullptr)
            channel->rateCode = static_cast<std::int16_t>(code);
    // Closes only after the codes are written, so a caller that sees Accepted finds the channels
    // already changed.
    done(QDialog::Accepted);
}

void TFormLoggingChannel::ButtonHelpClick()
{
    ApplicationHelpContext(HelpContext);
}

// Centering waits for the show, when the dialog has its size.
void TFormLoggingChannel::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFormLoggingChannel::FormShow()
{
    CenterFormOnOwner(this);
}

// The result is IDYES or IDNO, not Accepted. Escape or the title bar's close button goes through
// reject() and yields QDialog::Rejected, so callers should test for IDYES.
TFormMultiRemoveConfirm::TFormMultiRemoveConfirm(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("TFormMultiRemoveConfirm"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto* question =
        new QLabel(QStringLiteral("Are you sure you want to remove logging for the following channels ?"), this);
    ListViewChannels = new TListView(this);
    ListViewChannels->setObjectName(QStringLiteral("ListViewChannels"));
    ListViewChannels->setColumnCount(1);
    ListViewChannels->setHeaderLabels({QStringLiteral("Channel")});
    ListViewChannels->setRootIsDecorated(false);
    ListViewChannels->setSelectionMode(QAbstractItemView::NoSelection);
    ListViewChannels->setFocusPolicy(Qt::NoFocus);
    ListViewChannels->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewChannels->setMinimumSize(360, 220);
    ButtonYes = MakeDialogButton(QStringLiteral("Yes"), "ButtonYes", this);
    ButtonNo = MakeDialogButton(QStringLiteral("No"), "ButtonNo", this);
    ButtonNo->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonYes);
    buttons->addWidget(ButtonNo);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(question);
    layout->addWidget(ListViewChannels, 1);
    layout->addLayout(buttons);
    connect(ButtonYes, &QPushButton::clicked, this, [this] { done(IDYES); });
    connect(ButtonNo, &QPushButton::clicked, this, [this] { done(IDNO); });
    // The rows are for reading: a row that becomes selected is let go at once.
    connect(ListViewChannels, &QTreeWidget::itemSelectionChanged, this, [this] {
        // Clearing the selection would otherwise emit the same signal and enter this handler
        // again.
        const QSignalBlocker blocker(ListViewChannels);
        ListViewChannels->clearSelection();
    });
}

// The row count is the index just past the last row, so channels appear in the order they are
// added.
void TFormMultiRemoveConfirm::AddChannel(const QString& text)
{
    ListViewSetCell(ListViewChannels, ListViewItemCount(ListViewChannels), 0, text, nullptr);
}

// The column is sized here from the rows present, so channels belong in the list before the dialog
// is shown.
void TFormMultiRemoveConfirm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    const int edge = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    // The frame takes its width on both sides: a 360 pixel list with a 1 pixel frame leaves 358,
    // or 341 beside a 17 pixel scroll bar.
    int width = ListViewChannels->width() - 2 * edge;
    if (ListViewItemCount(ListViewChannels) > ListViewVisibleRowCount(ListViewChannels))
        width -= style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    ListViewChannels->setColumnWidth(0, width);
    CenterFormOnOwner(this);
    ButtonYes->setFocus();
}
