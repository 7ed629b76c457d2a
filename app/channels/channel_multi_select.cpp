/*
 * Runs the dialog that moves channels between the picker on the left and the list of selected
 * channels on the right. Buttons, double clicks, keys and drops all end in AddChannel or
 * RemoveItem, which keep the caller's set, the list and the picker's marks in step and then tell
 * the caller through OnSelectionChanged. UpdateButtons derives the button states from the focus,
 * the picked channel and the limit, so it has to run after each change to one of these. An event
 * filter on the application handles keys, focus changes and drops before the controls get them.
 */
#include "app/channels/channel_multi_select.h"

#include "app/channels/channel_select.h"
#include "app/channels/channel_settings.h"
#include "app/channels/report_failures.h"
#include "app/channels/dialog_buttons.h"
#include "app/controls/std_controls.h"
#include "app/help/html_help.h"
#include "app/controls/list_view.h"
#include "channels/dictionary/channel_list.h"
#include "device/device_config.h"
#include "foundation/form_placement.h"
#include "platform/ansi_text.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr const char* kDragCursorProperty = "DragCursor";

// Reads back the id that AddChannel stored as an int in column 0; the value came from 16 bits, so
// the cast loses nothing. An item without that data gives 0.
std::int16_t ItemId(const QTreeWidgetItem* item)
{
    return static_cast<std::int16_t>(item->data(0, TListView::DataRole).toInt());
}

// A page or two standing for the channels being dragged.
QPixmap DragPixmap(bool several)
{
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::darkGray);
    painter.setBrush(Qt::white);
    if (several)
        painter.drawRect(7, 1, 14, 16);
    painter.drawRect(2, 6, 14, 16);
    return pixmap;
}

// The list of selected channels; its drags show one page or several.
class SelectedChannelsList : public TListView {
public:
    using TListView::TListView;

protected:
    // Replaces the view's own drag so that the picture can show one page or two. The kind comes
    // from a property that UpdateButtons writes; while it is unset, toInt gives 0 and one page is
    // drawn.
    void startDrag(Qt::DropActions supportedActions) override
    {
        const QModelIndexList indexes = selectedIndexes();
        if (indexes.isEmpty())
            return;
        auto* drag = new QDrag(this);
        drag->setMimeData(model()->mimeData(indexes));
        const int kind = property(kDragCursorProperty).toInt();
        drag->setPixmap(DragPixmap(kind == TFormChannelMultiSelect::MultipleItemsDragCursor));
        // The result is not used: no row is taken out here after a drag. RemoveSelected does that
        // when the drop lands on the picker.
        drag->exec(supportedActions, Qt::CopyAction);
    }
};

} // namespace

TFormChannelMultiSelect::TFormChannelMultiSelect(QWidget* owner, IdentSet& selection,
                                                 const ChannelSelectFilter* itemFilter, unsigned maxChannels,
                                                 CDeviceConfig* config, const IdentSet& channelIds, bool availableOnly)
    : QDialog(owner)
    , m_selection(selection)
    , m_maxChannels(maxChannels)
    , m_config(config)
    , m_availableOnly(availableOnly)
{
    // Has to come first, since it creates ChannelPanel, the parent of the picker, and the buttons
    // that FormCreate updates.
    Build();
    ChannelSelect = new TChannelSelect(config, ChannelPanel, availableOnly, channelIds, -1);
    ChannelPanel->layout()->addWidget(ChannelSelect);
    ChannelSelect->SetItemFilter(itemFilter);
    FormCreate();
    // Filters the events of the whole application, so eventFilter must sort out those of this
    // dialog. It goes in last, when the controls it refers to exist.
    qApp->installEventFilter(this);
}

TFormChannelMultiSelect::~TFormChannelMultiSelect()
{
    // Taken off before members such as m_dropTargets are destroyed, so that no event is checked
    // against them.
    qApp->removeEventFilter(this);
}

void TFormChannelMultiSelect::Build()
{
    setObjectName(QStringLiteral("FormChannelMultiSelect"));
    setWindowTitle(QStringLiteral("Select Multiple Channels"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    resize(640, 480);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* body = new QHBoxLayout();
    body->setContentsMargins(8, 8, 8, 0);
    layout->addLayout(body, 1);

    ChannelPanel = new QWidget(this);
    ChannelPanel->setObjectName(QStringLiteral("ChannelPanel"));
    auto* channelLayout = new QVBoxLayout(ChannelPanel);
    channelLayout->setContentsMargins(0, 0, 0, 0);
    body->addWidget(ChannelPanel, 1);

    auto* arrows = new QVBoxLayout();
    arrows->addStretch(1);
    const auto arrowButton = [this, arrows](const char* name, QStyle::StandardPixmap arrow, const char* hint) {
        TStdButton* button = MakeDialogButton(QString(), name, this);
        button->setIcon(style()->standardIcon(arrow));
        button->setToolTip(QString::fromLatin1(hint));
        button->setFixedWidth(32);
        arrows->addWidget(button);
        return button;
    };
    // The arrow buttons have no text and so no mnemonic; the keys named in their hints work
    // through FormKeyDown.
    ButtonAddChannel = arrowButton("ButtonAddChannel", QStyle::SP_ArrowRight, "Add to selection (ALT+A)");
    ButtonRemoveChannel = arrowButton("ButtonRemoveChannel", QStyle::SP_ArrowLeft, "Remove from selection (ALT+R)");
    arrows->addStretch(1);
    body->addLayout(arrows);

    SelectPanel = new QWidget(this);
    SelectPanel->setObjectName(QStringLiteral("SelectPanel"));
    auto* selectLayout = new QVBoxLayout(SelectPanel);
    selectLayout->setContentsMargins(0, 0, 0, 0);
    SelectedChannels = new SelectedChannelsList(SelectPanel);
    SelectedChannels->setObjectName(QStringLiteral("SelectedChannels"));
    SelectedChannels->setHeaderLabels({QStringLiteral("Selected Channels")});
    SelectedChannels->header()->setStretchLastSection(true);
    SelectedChannels->setSelectionMode(QAbstractItemView::ExtendedSelection);
    SelectedChannels->setDragEnabled(true);
    SelectedChannels->setDragDropMode(QAbstractItemView::DragOnly);
    // The drop itself is handled in eventFilter, but Qt sends drag events just to widgets that
    // accept drops. This must follow setDragDropMode, because DragOnly turns that acceptance off.
    SelectedChannels->viewport()->setAcceptDrops(true);
    selectLayout->addWidget(SelectedChannels);
    SelectPanel->setFixedWidth(200);
    body->addWidget(SelectPanel);

    LabelNotOffered = new QLabel(this);
    LabelNotOffered->setObjectName(QStringLiteral("LabelNotOffered"));
    LabelNotOffered->setWordWrap(true);
    LabelNotOffered->setContentsMargins(8, 6, 8, 0);
    LabelNotOffered->hide();
    layout->addWidget(LabelNotOffered);

    ButtonPanel = new QWidget(this);
    ButtonPanel->setObjectName(QStringLiteral("ButtonPanel"));
    ButtonPanel->setFixedHeight(41);
    layout->addWidget(ButtonPanel);
    auto* buttons = new QHBoxLayout(ButtonPanel);
    buttons->setContentsMargins(8, 9, 8, 9);
    const auto makeLabel = [this](const QString& text, const char* name) {
        auto* label = new QLabel(text, ButtonPanel);
        label->setObjectName(QString::fromLatin1(name));
        return label;
    };
    AvTimeLabel = makeLabel(QStringLiteral("Time available :"), "AvTimeLabel");
    LabelAvailableTime = makeLabel(QString(), "LabelAvailableTime");
    AvMemLabel = makeLabel(QStringLiteral("Logging memory :"), "AvMemLabel");
    LogMemLabel = makeLabel(QString(), "LogMemLabel");
    for (QLabel* label : {AvTimeLabel, LabelAvailableTime, AvMemLabel, LogMemLabel})
        buttons->addWidget(label);
    // The figures change as channels are picked: their room is kept for the
    // longest, so that the window keeps its size while in use.
    LabelAvailableTime->setMinimumWidth(
        LabelAvailableTime->fontMetrics().horizontalAdvance(QStringLiteral("0000d00h00m00s")) + 4);
    LogMemLabel->setMinimumWidth(LogMemLabel->fontMetrics().horizontalAdvance(QStringLiteral("00000 MB")) + 4);
    buttons->addStretch(1);
    ButtonSettings = MakeDialogButton(QStringLiteral("&Edit..."), "ButtonSettings", ButtonPanel);
    ButtonOk = MakeDialogButton(QStringLiteral("OK"), "ButtonOk", ButtonPanel);
    ButtonCancel = MakeDialogButton(QStringLiteral("Cancel"), "ButtonCancel", ButtonPanel);
    ButtonHelp = MakeDialogButton(QStringLiteral("&Help"), "ButtonHelp", ButtonPanel);
    for (TStdButton* button : {ButtonSettings, ButtonOk, ButtonCancel, ButtonHelp})
        buttons->addWidget(button);

    // Wraps a handler in a lambda without parameters that runs it through ReportFailures. Such a
    // lambda also fits signals with arguments, like itemDoubleClicked, because Qt drops the
    // surplus ones.
    const auto guarded = [this](auto handler) { return [this, handler] { ReportFailures(this, handler); }; };
    connect(ButtonAddChannel, &QPushButton::clicked, this, guarded([this] { ButtonAddClick(); }));
    connect(ButtonRemoveChannel, &QPushButton::clicked, this, guarded([this] { ButtonRemoveClick(); }));
    connect(SelectedChannels, &QTreeWidget::itemDoubleClicked, this, guarded([this] { ButtonRemoveClick(); }));
    connect(SelectedChannels, &QTreeWidget::itemSelectionChanged, this, guarded([this] { UpdateButtons(); }));
    connect(ButtonOk, &QPushButton::clicked, this, guarded([this] { ButtonOkClick(); }));
    // Closes the dialog without restoring the set. A caller that needs the earlier selection after
    // a cancel must keep its own copy.
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });
    connect(ButtonSettings, &QPushButton::clicked, this, guarded([this] { ButtonSettingsClick(); }));
}

void TFormChannelMultiSelect::ShowInactiveInputs(const QStringList& inputs)
{
    // A few lines name them; the window keeps its size with many.
    constexpr qsizetype kShown = 6;
    // With nine inputs the note lists six and ends with "and 3 more"; with six or fewer it lists
    // them all and adds no such line.
    QStringList lines = inputs.mid(0, kShown);
    if (inputs.size() > kShown)
        lines << QStringLiteral("and %1 more").arg(inputs.size() - kShown);
    LabelNotOffered->setText(
        inputs.isEmpty() ? QString()
                         : QStringLiteral("Not offered: inputs without a calibration are inactive until one is "
                                          "assigned.\n")
                + lines.join(QLatin1Char('\n')));
    LabelNotOffered->setVisible(!inputs.isEmpty());
}

// Meant to run once, from the constructor: a second run would append the title suffix again and
// register the drop targets twice.
void TFormChannelMultiSelect::FormCreate()
{
    HelpContext = m_availableOnly ? 1087 : 1086;

    // The callbacks are in place before FillTree, so a selection made during the filling already
    // reaches them.
    ChannelSelect->OnSelectionChange = [this](QObject*) { UpdateButtons(); };
    ChannelSelect->OnChannelDblClick = [this](QObject*) { ButtonAddClick(); };
    connect(ChannelSelect->PageControl1, &QTabWidget::currentChanged, this,
            [this] { ReportFailures(this, [this] { OnChannelCtrlPageChange(); }); });
    ChannelSelect->SetDragEnabled(true);
    WatchPickerControl(ChannelSelect->TreeViewChannels);
    WatchPickerControl(ChannelSelect->ListBoxChannels);
    WatchPickerControl(ChannelSelect->FunctionSummary->FunctionsTree());
    WatchPickerControl(ChannelSelect->IncompleteSummary->ChannelList());
    WatchPickerControl(ChannelSelect->UnusedSummary->ChannelList());

    IChannelFunctionsFrame* functions = ChannelSelect->FunctionSummary;
    // Exactly one of the two is shown: what the systems generate when picking from available
    // channels, what they use when picking from all.
    functions->SetShowUses(!m_availableOnly);
    functions->SetShowGenerates(m_availableOnly);
    functions->SetDisplayOption(m_availableOnly ? 1 : 2);

    ChannelSelect->show();
    ChannelSelect->ShowUnassignedControls = m_availableOnly;
    ChannelSelect->FillTree();
    // The tab signal reports changes of page, so the page that is already current gets its setup
    // by this direct call.
    OnChannelCtrlPageChange();
    setWindowTitle(windowTitle()
                   + (m_availableOnly ? QStringLiteral(" from Available Channels") : QStringLiteral(" from All Channels")));
    LabelAvailableTime->clear();
    UpdateButtons();
}

// Registers a picker control for the focus and drag handling in eventFilter. Null is accepted and
// ignored.
void TFormChannelMultiSelect::WatchPickerControl(QWidget* control)
{
    if (control == nullptr)
        return;
    // In an item view, drag events arrive at the viewport but focus events at the view, so both
    // are registered.
    if (auto* view = qobject_cast<QAbstractItemView*>(control)) {
        view->viewport()->setAcceptDrops(true);
        m_dropTargets.push_back(view->viewport());
    }
    m_dropTargets.push_back(control);
}

bool TFormChannelMultiSelect::IsPickerDropTarget(QObject* watched) const
{
    return std::find(m_dropTargets.begin(), m_dropTargets.end(), watched) != m_dropTargets.end();
}

bool TFormChannelMultiSelect::ListHasFocus() const
{
    // focusWidget() keeps naming the dialog's last focused child while another window is active,
    // so the button states survive a switch of windows.
    return focusWidget() == SelectedChannels;
}

// Searches the list by id and returns null when the channel is not in it, which is normal for a
// channel edited but not selected.
QTreeWidgetItem* TFormChannelMultiSelect::FindItem(std::int16_t id) const
{
    for (int i = 0; i < SelectedChannels->topLevelItemCount(); ++i) {
        if (ItemId(SelectedChannels->topLevelItem(i)) == id)
            return SelectedChannels->topLevelItem(i);
    }
    return nullptr;
}

// ---- Adding and removing ----------------------------------------------------------

bool TFormChannelMultiSelect::AddChannel(std::int16_t id)
{
    // Refuses duplicates and additions beyond the limit: with a limit of 3, the fourth channel
    // fails because 3 >= 3. A limit of 0 refuses every channel.
    if (m_selection.count(id) != 0 || m_selection.size() >= m_maxChannels)
        return false;
    // The caller is asked after the checks above, so it does not see duplicates, and before
    // anything has changed, so a refusal needs no undoing. An unset callback allows the channel.
    if (CanAddChannel && !CanAddChannel(id, CallbackContext))
        return false;
    // Without a configuration there is no channel list to take the name from, so nothing can be
    // added.
    const ChannelList* list = m_config != nullptr ? m_config->GetChannelList() : nullptr;
    if (list == nullptr || !list->HasChannel(id))
        return false;

    // Passing the list as parent appends the item to it and makes the list its owner. All refusals
    // come before this point.
    auto* item = new QTreeWidgetItem(SelectedChannels);
    item->setText(0, AnsiToUnicode(list->GetChannelName(id, std::string(), std::string())));
    item->setData(0, TListView::DataRole, static_cast<int>(id));
    // Inserted before the callback runs, so the read-out is worked out from a set that already
    // holds the new id.
    m_selection.insert(id);
    if (OnSelectionChanged)
        OnSelectionChanged(id, CallbackContext, LabelAvailableTime, &m_selection);
    // Marks the channel in the picker as taken; RemoveItem clears the mark again.
    ChannelSelect->MarkChannel(id, true);
    UpdateButtons();
    return true;
}

void TFormChannelMultiSelect::RemoveItem(QTreeWidgetItem* item)
{
    if (item == nullptr)
        return;
    // Read before the item is deleted below, since the id is stored in the item itself.
    const std::int16_t id = ItemId(item);
    m_selection.erase(id);
    ChannelSelect->MarkChannel(id, false);
    // Deleting a tree item also takes it out of its tree, so the callback and UpdateButtons see
    // the list without it. The caller's pointer is invalid from here on.
    delete item;
    // The read-out follows the selection both ways.
    if (OnSelectionChanged)
        OnSelectionChanged(0, CallbackContext, LabelAvailableTime, &m_selection);
    UpdateButtons();
}

void TFormChannelMultiSelect::ButtonAddClick()
{
    // Ids from 1 up stand for a channel; zero or a negative value means that there is nothing to
    // add.
    const std::int16_t id = ChannelSelect->GetSelectedChannel();
    if (id > 0)
        AddChannel(id);
}

void TFormChannelMultiSelect::AddSelected()
{
    ButtonAddClick();
    // AddChannel returns early, without updating the buttons, when it refuses a channel, so the
    // update is made here in any case.
    UpdateButtons();
}

void TFormChannelMultiSelect::RemoveSelected()
{
    // Collected first, because RemoveItem deletes items and shifts the rows behind them: with rows
    // 1 and 2 selected, deleting row 1 during the loop would move row 2 to 1 and the loop would
    // skip it.
    std::vector<QTreeWidgetItem*> selected;
    for (int i = 0; i < SelectedChannels->topLevelItemCount(); ++i) {
        if (SelectedChannels->topLevelItem(i)->isSelected())
            selected.push_back(SelectedChannels->topLevelItem(i));
    }
    for (QTreeWidgetItem* item : selected)
        RemoveItem(item);
    // Covers the case where nothing was selected and RemoveItem did not run.
    UpdateButtons();
}

void TFormChannelMultiSelect::ButtonRemoveClick()
{
    RemoveSelected();
}

void TFormChannelMultiSelect::UpdateButtons()
{
    // The focus decides the direction: with the selected list focused just removing can be
    // enabled, otherwise just adding, so the two arrows are not enabled together.
    const bool listFocus = ListHasFocus();
    const std::int16_t picked = ChannelSelect->GetSelectedChannel();
    // Uses the same limit test as AddChannel. The caller's CanAddChannel is not asked here, so an
    // enabled arrow can still end in a refusal.
    ButtonAddChannel->setEnabled(!listFocus && picked > 0 && m_selection.size() < m_maxChannels);

    const int selectedItems = static_cast<int>(SelectedChannels->selectedItems().size());
    ButtonRemoveChannel->setEnabled(listFocus && selectedItems > 0);
    if (ButtonRemoveChannel->isEnabled()) {
        // One selected row gives the single cursor, three give the multiple one. While removing is
        // disabled the last kind stays in the property.
        m_dragCursor = selectedItems == 1 ? SingleItemDragCursor : MultipleItemsDragCursor;
        SelectedChannels->setProperty(kDragCursorProperty, static_cast<int>(m_dragCursor));
    }
    // Must follow the update of the add arrow, whose state it reads. With an empty list OK stays
    // usable if the picked channel could be added, because ButtonOkClick then adds it.
    ButtonOk->setEnabled(SelectedChannels->topLevelItemCount() > 0 || ButtonAddChannel->isEnabled());
    ButtonSettings->setEnabled(!listFocus && picked > 0);
}

void TFormChannelMultiSelect::SelectedChannelsEnter()
{
    // Selects the first row when the list gets the focus with nothing selected, so that the remove
    // arrow has something to act on and becomes enabled.
    if (SelectedChannels->selectedItems().isEmpty() && SelectedChannels->topLevelItemCount() > 0)
        SelectedChannels->topLevelItem(0)->setSelected(true);
    UpdateButtons();
}

void TFormChannelMultiSelect::OnChannelCtrlPageChange()
{
    UpdateButtons();
    ChannelSelect->PageChange(this);
}

void TFormChannelMultiSelect::OnFocusChange()
{
    UpdateButtons();
}

// ---- Drags, keys and OK --------------------------------------------------------

bool TFormChannelMultiSelect::DragOverSelectedChans(QObject* source) const
{
    auto* widget = qobject_cast<QWidget*>(source);
    // Accepts a drag from any widget inside the picker's pages. The source is null when the drag
    // comes from another application, and such a drag is refused.
    return widget != nullptr && ChannelSelect->PageControl1->isAncestorOf(widget);
}

void TFormChannelMultiSelect::DragDropOntoSelectedChans(QObject* source)
{
    // The source is checked again because eventFilter passes drops on without testing it.
    if (DragOverSelectedChans(source))
        AddSelected();
}

bool TFormChannelMultiSelect::DragOverChanSelectCtrl(QObject* source) const
{
    // Just the selected list counts as a source, so dragging from one picker page to another does
    // nothing.
    return source == SelectedChannels;
}

void TFormChannelMultiSelect::DragDropOntoChanSelectCtrl(QObject* source)
{
    if (DragOverChanSelectCtrl(source))
        RemoveSelected();
}

bool TFormChannelMultiSelect::FormKeyDown(QObject*, int key, Qt::KeyboardModifiers modifiers)
{
    const QWidget* active = focusWidget();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Enter in the name box or the channel list adds the picked channel. Consuming the key keeps
    // it from reaching the dialog, where it would press the default button.
    if (enter && (active == ChannelSelect->EditChannelName || active == ChannelSelect->ListBoxChannels)) {
        AddSelected();
        return true;
    }
    // Alt must be the sole modifier apart from the keypad flag, so Alt+Shift+A is not taken. Enter
    // was handled above and works with any modifiers.
    if ((modifiers & ~Qt::KeypadModifier) != Qt::AltModifier)
        return false;
    if (key == Qt::Key_A && ButtonAddChannel->isEnabled() && ButtonAddChannel->isVisible()) {
        ButtonAddClick();
        return true;
    }
    if (key == Qt::Key_R && ButtonRemoveChannel->isEnabled() && ButtonRemoveChannel->isVisible()) {
        ButtonRemoveClick();
        return true;
    }
    return false;
}

void TFormChannelMultiSelect::ButtonOkClick()
{
    // With nothing listed, OK takes the channel picked at the moment. If there is none or it is
    // refused, the dialog stays open. With a filled list the picked channel is not added.
    if (SelectedChannels->topLevelItemCount() == 0) {
        const std::int16_t id = ChannelSelect->GetSelectedChannel();
        if (id <= 0 || !AddChannel(id))
            return;
    }
    done(m_selection.empty() ? QDialog::Rejected : QDialog::Accepted);
}

void TFormChannelMultiSelect::ButtonHelpClick()
{
    ApplicationHelpContext(HelpContext);
}

void TFormChannelMultiSelect::ButtonSettingsClick()
{
    const std::int16_t id = ChannelSelect->GetSelectedChannel();
    CChannelListFiler* filer = m_config != nullptr ? m_config->GetChannelListFiler() : nullptr;
    // Editing needs a filer to store into, so without a configuration or a filer the button does
    // nothing.
    if (id < 1 || filer == nullptr)
        return;
    TFormChannelSettings settings(this, filer, id);
    // Accepting the settings without a change counts as no edit and leaves ChannelsEdited as it
    // was.
    if (settings.exec() != QDialog::Accepted || !settings.Changed)
        return;
    ChannelsEdited = true;
    // The picker is given the name from before the edit along with the id, and the channel is then
    // selected again.
    ChannelSelect->OnChannelEdited(id, settings.GetOriginalName());
    ChannelSelect->SelectChannel(id, -1, false);
    // A channel that is already selected gets its new name in the list too. m_config cannot be
    // null here, since the filer came from it.
    if (QTreeWidgetItem* item = FindItem(id)) {
        const ChannelList* list = m_config->GetChannelList();
        item->setText(0, AnsiToUnicode(list->GetChannelName(id, std::string(), std::string())));
    }
}

void TFormChannelMultiSelect::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored. Skipping them keeps the dialog where the user moved it.
    if (event->spontaneous())
        return;
    // The read-out labels appear when the caller has set OnSelectionChanged, so it has to be
    // assigned before the dialog is shown.
    const bool readOut = static_cast<bool>(OnSelectionChanged);
    for (QLabel* label : {AvTimeLabel, LabelAvailableTime, AvMemLabel, LogMemLabel})
        label->setVisible(readOut);
    // This first call passes no selection, so the callback must cope with a null set.
    if (readOut)
        OnSelectionChanged(0, CallbackContext, LabelAvailableTime, nullptr);
    CenterFormOnOwner(this);
}

bool TFormChannelMultiSelect::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    // isAncestorOf holds just within one window, so events of the settings dialog opened from here
    // pass through untouched, although this dialog is its parent.
    if (widget == nullptr || (widget != this && !isAncestorOf(widget)))
        return QDialog::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        // The dialog sees its keys before its controls and their mnemonics do.
        auto* key = static_cast<QKeyEvent*>(event);
        if (event->type() == QEvent::ShortcutOverride) {
            const bool alt = (key->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier;
            const auto usable = [](const QWidget* button) { return button->isEnabled() && button->isVisible(); };
            if (alt && ((key->key() == Qt::Key_A && usable(ButtonAddChannel))
                        || (key->key() == Qt::Key_R && usable(ButtonRemoveChannel)))) {
                // Accepting the override makes Qt deliver Alt+A or Alt+R as a plain key press
                // instead of matching it against shortcuts and mnemonics. The press then arrives
                // in this filter again and goes to FormKeyDown.
                event->accept();
                return true;
            }
            break;
        }
        // Set inside the lambda because ReportFailures stands between this call and the handler's
        // result. While it is false, the key goes on to the control.
        bool consumed = false;
        ReportFailures(this, [&] { consumed = FormKeyDown(watched, key->key(), key->modifiers()); });
        if (consumed)
            return true;
        break;
    }
    case QEvent::FocusIn:
        // Entering the selected list may also select a row, while entering a picker control just
        // refreshes the buttons.
        if (watched == SelectedChannels)
            ReportFailures(this, [this] { SelectedChannelsEnter(); });
        else if (IsPickerDropTarget(watched))
            ReportFailures(this, [this] { OnFocusChange(); });
        break;
    case QEvent::FocusOut:
        // Leaving the selected list is not answered, so the remove arrow keeps its state while the
        // focus moves from the list to that button.
        if (IsPickerDropTarget(watched))
            ReportFailures(this, [this] { OnFocusChange(); });
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        const bool ontoList = watched == SelectedChannels->viewport();
        if (!ontoList && !IsPickerDropTarget(watched))
            break;
        const bool accepted = ontoList ? DragOverSelectedChans(drag->source()) : DragOverChanSelectCtrl(drag->source());
        if (accepted)
            drag->acceptProposedAction();
        else
            drag->ignore();
        // Handled whether accepted or refused, so that the view's own drag code cannot change the
        // answer.
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const bool ontoList = watched == SelectedChannels->viewport();
        if (!ontoList && !IsPickerDropTarget(watched))
            break;
        // The widget under the drop decides the direction: onto the selected list adds the picked
        // channel, onto the picker removes the selected rows.
        ReportFailures(this, [&] {
            if (ontoList)
                DragDropOntoSelectedChans(drop->source());
            else
                DragDropOntoChanSelectCtrl(drop->source());
        });
        drop->acceptProposedAction();
        return true;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}
