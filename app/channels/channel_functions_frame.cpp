/*
 * Shows the systems of a configuration tree and the channels the selected system uses and
 * generates, either in two lists beside the tree or as child nodes inside it. Populate builds the
 * system nodes and stores raw pointers to the systems in them, so the configuration tree must
 * outlive the nodes. Selecting or expanding a node runs PopulateDetails, which reads the pointer
 * back and fills in the channels. Choices end in SelectedChannelId and reach the owner through
 * OnChannelChange and OnChannelDblClick. The channel mode and display option are read while nodes
 * are built, so set them before Populate.
 */
#include "app/channels/channel_functions_frame.h"

#include "app/controls/list_view.h"
#include "app/controls/list_view_helpers.h"
#include "channels/dictionary/channel_list.h"
#include "channels/ui/channel_select_filter.h"
#include "config/tree/device_config_tree.h"
#include "device/device_config.h"
#include "platform/ansi_text.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QVBoxLayout>

#include <exception>

namespace {

constexpr int kConnectionsFlag = 8;
constexpr int kCalculationsFlag = 64;

TListView* MakeList(QWidget* parent, const char* name, const char* caption)
{
    // The parent widget owns the list, so nothing here deletes it.
    auto* list = new TListView(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setHeaderLabels({QString::fromLatin1(caption), QStringLiteral("Context")});
    list->setRootIsDecorated(false);
    list->setSortingEnabled(true);
    list->sortByColumn(0, Qt::AscendingOrder);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return list;
}

int EdgeWidth()
{
    return QApplication::style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
}

} // namespace

TChannelFunctionsFrame::TChannelFunctionsFrame(QWidget* owner)
    : QWidget(owner)
{
    setObjectName(QStringLiteral("ChannelFunctionsFrame"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Despite the name it is Qt::Horizontal, which puts the tree and the details side by side;
    // HSplitter stacks the two lists.
    VSplitter = new QSplitter(Qt::Horizontal, this);
    VSplitter->setObjectName(QStringLiteral("VSplitter"));
    layout->addWidget(VSplitter);

    FunctionsTreeView = new QTreeWidget(VSplitter);
    FunctionsTreeView->setObjectName(QStringLiteral("FunctionsTreeView"));
    FunctionsTreeView->setHeaderHidden(true);
    FunctionsTreeView->setIndentation(19);
    FunctionsTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    VSplitter->addWidget(FunctionsTreeView);

    DetailsPanel = new QWidget(VSplitter);
    DetailsPanel->setObjectName(QStringLiteral("DetailsPanel"));
    VSplitter->addWidget(DetailsPanel);
    auto* details = new QVBoxLayout(DetailsPanel);
    details->setContentsMargins(0, 0, 0, 0);
    HSplitter = new QSplitter(Qt::Vertical, DetailsPanel);
    HSplitter->setObjectName(QStringLiteral("HSplitter"));
    details->addWidget(HSplitter);
    GeneratesListView = MakeList(HSplitter, "GeneratesListView", "Generates channels");
    UsesListView = MakeList(HSplitter, "UsesListView", "Uses channels");
    HSplitter->addWidget(GeneratesListView);
    HSplitter->addWidget(UsesListView);
    // The setters return early when the value is unchanged, so this hidden start has to agree with
    // the initial m_showUses and m_showGenerates.
    GeneratesListView->hide();
    UsesListView->hide();

    connect(FunctionsTreeView, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* node) { PopulateDetails(node); });
    connect(FunctionsTreeView, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* node) { ExpandNode(node); });
    // The first click has already made the item current, so the handler relies on
    // SelectedChannelId and not on the item.
    connect(FunctionsTreeView, &QTreeWidget::itemDoubleClicked, this, [this] { DispatchChannelDblClick(); });
    for (TListView* list : {GeneratesListView, UsesListView}) {
        connect(list, &QTreeWidget::currentItemChanged, this,
                [this, list](QTreeWidgetItem* item) { DispatchChannelChange(list, item); });
        connect(list, &QTreeWidget::itemDoubleClicked, this, [this] { DispatchChannelDblClick(); });
    }
    // Must come after both lists are in HSplitter, because Arrange uses the handle between them.
    Arrange();
}

void TChannelFunctionsFrame::Arrange()
{
    const bool both = m_showGenerates && m_showUses;
    // Handle 1 sits between the first and second list, and is of use only while both are shown.
    HSplitter->handle(1)->setVisible(both);
    DetailsPanel->setVisible(!m_channelsInTree);
    if (!m_channelsInTree) {
        FunctionsTreeView->resize(200, FunctionsTreeView->height());
        // The tree gets 200 pixels and the details the rest, at least 1: a width of 640 gives 200
        // and 440, a width of 150 gives 200 and 1.
        VSplitter->setSizes({200, std::max(1, width() - 200)});
    }
}

void TChannelFunctionsFrame::SetShowUses(bool show)
{
    if (show == m_showUses)
        return;
    m_showUses = show;
    UsesListView->setVisible(show);
    Arrange();
}

void TChannelFunctionsFrame::SetShowGenerates(bool show)
{
    if (show == m_showGenerates)
        return;
    m_showGenerates = show;
    GeneratesListView->setVisible(show);
    Arrange();
}

void TChannelFunctionsFrame::SetChannelsInTree(bool inTree)
{
    // Set before the two setters, since the Arrange they call reads it.
    m_channelsInTree = inTree;
    SetShowUses(!inTree);
    SetShowGenerates(!inTree);
    // Needed even after the setters: they skip Arrange when their own flag does not change.
    Arrange();
}

void TChannelFunctionsFrame::SetAllowDrag(bool allow)
{
    // Dragging is enabled where the channels are shown at the time of the call, so call this again
    // after SetChannelsInTree.
    m_allowDrag = allow;
    FunctionsTreeView->setDragEnabled(m_channelsInTree && allow);
    GeneratesListView->setDragEnabled(!m_channelsInTree && allow);
    UsesListView->setDragEnabled(!m_channelsInTree && allow);
}

void TChannelFunctionsFrame::SetImages(const ImageList* images)
{
    // The list is kept by pointer and must outlive its use here. Tree nodes already built keep
    // their icons until SetNodeImage runs on them.
    m_images = images;
    GeneratesListView->SetSmallImages(images);
    UsesListView->SetSmallImages(images);
}

void TChannelFunctionsFrame::SetNodeImage(QTreeWidgetItem* node, int image) const
{
    // The number is stored even when no icon matches, because child systems copy it from their
    // parent.
    node->setData(0, ImageIndexRole, image);
    const bool known = m_images != nullptr && image >= 0 && image < m_images->size();
    node->setIcon(0, known ? m_images->at(image) : QIcon());
}

bool TChannelFunctionsFrame::Populate(CKvrConfigTree& tree)
{
    // The old nodes point into the previous configuration tree, so they go before the new one is
    // taken.
    FunctionsTreeView->clear();
    Arrange();
    m_configTree = &tree;
    for (const auto& root : tree.GetRootSystems())
        AddSystemNode(*root, nullptr);
    // False also when systems exist but the display option removed them all.
    return FunctionsTreeView->topLevelItemCount() > 0;
}

void TChannelFunctionsFrame::AddSystemNode(const RQVSystemOfKvr& system, QTreeWidgetItem* parent)
{
    auto* node = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(FunctionsTreeView);
    node->setText(0, AnsiToUnicode(system.GetName()));
    node->setData(0, SystemRole, QVariant::fromValue(static_cast<const void*>(&system)));
    // A root takes its image from its flags, the connections bit winning: flags 72 (8 + 64) give
    // 3, 64 gives 2, neither bit gives 0. Deeper systems inherit the parent's image.
    int image = 0;
    if (parent != nullptr)
        image = parent->data(0, ImageIndexRole).toInt();
    else if ((system.GetFlags() & kConnectionsFlag) != 0)
        image = 3;
    else if ((system.GetFlags() & kCalculationsFlag) != 0)
        image = 2;
    SetNodeImage(node, image);
    // In tree mode channels are added only when a node is selected or expanded, so a childless
    // node must still show its arrow to be opened.
    node->setChildIndicatorPolicy(m_channelsInTree ? QTreeWidgetItem::ShowIndicator
                                                   : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    // Children come first so that pruning works upwards: a parent whose children were all removed
    // is then tested as a leaf itself.
    for (const auto& child : system.GetChildren())
        AddSystemNode(*child, node);
    if (m_channelsInTree || node->childCount() > 0)
        return;
    // Option 1 keeps leaf systems that have outputs, option 2 those that have inputs. Deleting a
    // QTreeWidgetItem also detaches it from its parent or tree.
    if ((m_displayOption == 1 && system.GetOutputs().empty()) || (m_displayOption == 2 && system.GetInputs().empty()))
        delete node;
}

std::string TChannelFunctionsFrame::NameOf(const RQVChannelOfKvr& channel) const
{
    return m_configTree->GetChannelName(&channel);
}

bool TChannelFunctionsFrame::Accepts(const ChannelSelectFilter* filter, std::int16_t id) const
{
    // The filter needs a dictionary entry, so an id without a tree, document, list or entry is
    // refused before the filter is asked. The filter itself must not be null.
    if (id <= 0 || m_configTree == nullptr || m_configTree->GetDeviceConfig() == nullptr)
        return false;
    const ChannelList* dictionary = m_configTree->GetDeviceConfig()->GetChannelList();
    CHANNEL_LIST_ENTRY entry;
    return dictionary != nullptr && dictionary->TryGetChannel(id, entry) && filter->Accept(id, entry);
}

int TChannelFunctionsFrame::AvailabilityImage(const RQVChannelOfKvr& channel, int availableImage) const
{
    // A channel that no system generates gets the default image whatever the filter says.
    if (channel.GetSource() == nullptr)
        return DefaultImage;
    if (ListFilter == nullptr || Accepts(ListFilter, channel.GetChannelId()))
        return availableImage;
    return DefaultImage;
}

void TChannelFunctionsFrame::PopulateDetails(QTreeWidgetItem* node)
{
    if (node == nullptr)
        return;
    // Channel nodes carry the mark bits with the id in the low 16 bits. System nodes have no such
    // data, so they read as 0 and go on to the pointer below.
    const std::uint32_t word = node->data(0, NodeDataRole).toUInt();
    if ((word & ChannelNodeMark) == ChannelNodeMark) {
        SelectedChannelId = static_cast<std::int16_t>(word & 0xFFFF);
        DispatchChannelChange(nullptr, nullptr);
        return;
    }
    const auto* system = static_cast<const RQVSystemOfKvr*>(node->data(0, SystemRole).value<const void*>());
    if (system == nullptr)
        return;
    // A system is not a channel; 0 keeps a double click on it from reaching the owner.
    SelectedChannelId = 0;
    if (m_channelsInTree) {
        try {
            // Inputs go first and AddTreeChannelNode skips names already present, so a channel
            // both used and generated appears once, with the uses image. The same check makes
            // repeated expansion harmless.
            for (const auto& [role, channel] : system->GetInputs())
                AddTreeChannelNode(*channel, node, UsesAvailableImage);
            for (const auto& [role, channel] : system->GetOutputs())
                AddTreeChannelNode(*channel, node, GeneratesAvailableImage);
        } catch (const std::exception&) {
            // What was added stays; the rest of the system is not shown.
        }
        DispatchChannelChange(this, nullptr);
        return;
    }
    UsesListView->clear();
    GeneratesListView->clear();
    try {
        for (const auto& [role, channel] : system->GetInputs())
            AddListItem(UsesListView, role, *channel, UsesAvailableImage);
        for (const auto& [role, channel] : system->GetOutputs())
            AddListItem(GeneratesListView, role, *channel, GeneratesAvailableImage);
    } catch (const std::exception&) {
        // Rows added before the failure stay. The "none" rows carry id 0, so choosing one selects
        // no channel.
        for (TListView* list : {UsesListView, GeneratesListView}) {
            auto* none = new QTreeWidgetItem(list);
            none->setText(0, QStringLiteral("none"));
            none->setData(0, TListView::DataRole, 0);
            none->setData(0, TListView::ImageIndexRole, -1);
        }
    }
    // Runs after filling, since the width depends on the row count and row height.
    SizeColumns(UsesListView);
    SizeColumns(GeneratesListView);
    DispatchChannelChange(this, nullptr);
}

void TChannelFunctionsFrame::AddTreeChannelNode(const RQVChannelOfKvr& channel, QTreeWidgetItem* node,
                                                int availableImage)
{
    const std::int16_t id = channel.GetChannelId();
    // This filter hides channels from the tree, whereas ListFilter merely changes their image.
    if (m_treeFilter != nullptr && !Accepts(m_treeFilter, id))
        return;
    const QString name = AnsiToUnicode(NameOf(channel));
    for (int i = 0; i < node->childCount(); ++i) {
        if (node->child(i)->text(0) == name)
            return;
    }
    auto* child = new QTreeWidgetItem(node);
    child->setText(0, name);
    // The cast to 16 bits unsigned stops sign extension: an id of -1 adds 0xFFFF and leaves the
    // mark bits alone.
    child->setData(0, NodeDataRole, ChannelNodeMark | static_cast<std::uint16_t>(id));
    SetNodeImage(child, AvailabilityImage(channel, availableImage));
}

void TChannelFunctionsFrame::AddListItem(TListView* list, const std::string& role, const RQVChannelOfKvr& channel,
                                         int availableImage)
{
    auto* item = new QTreeWidgetItem(list);
    item->setText(0, AnsiToUnicode(NameOf(channel)));
    item->setText(1, AnsiToUnicode(role));
    item->setData(0, TListView::DataRole, static_cast<int>(channel.GetChannelId()));
    item->setData(0, TListView::ImageIndexRole, AvailabilityImage(channel, availableImage));
}

void TChannelFunctionsFrame::SizeColumns(TListView* list) const
{
    int usable = list->width();
    // Qt returns -1 for a list without rows, so the minimum of 1 keeps the division below valid.
    const int rowHeight = std::max(1, list->sizeHintForRow(0));
    // Leaves room for the scroll bar once the rows overflow: with a viewport of 200 and rows of
    // 20, ten fit and the eleventh reserves it.
    if (list->topLevelItemCount() > list->viewport()->height() / rowHeight)
        usable -= QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    list->header()->setStretchLastSection(false);
    ListViewSpreadColumns(list, usable - 2 * EdgeWidth());
}

void TChannelFunctionsFrame::ExpandNode(QTreeWidgetItem* node)
{
    // Fills the node as it opens, and so also resets SelectedChannelId to 0 for a system.
    PopulateDetails(node);
    // In list mode a childless node has nothing to open, so it is folded again; tree mode nodes
    // stay open even when empty.
    if (node->childIndicatorPolicy() != QTreeWidgetItem::ShowIndicator && node->childCount() == 0)
        node->setExpanded(false);
}

void TChannelFunctionsFrame::DispatchChannelChange(QObject* sender, QTreeWidgetItem* item)
{
    // Without an item the caller has already set SelectedChannelId, and this just passes the
    // change on.
    if (item != nullptr)
        SelectedChannelId = static_cast<std::int16_t>(item->data(0, TListView::DataRole).toInt());
    // Keeps one selection across both lists. Clearing a selection does not change the current
    // item, so the other list does not call back here.
    if (sender == GeneratesListView)
        UsesListView->clearSelection();
    else if (sender == UsesListView)
        GeneratesListView->clearSelection();
    if (OnChannelChange)
        OnChannelChange(this);
}

void TChannelFunctionsFrame::DispatchChannelDblClick()
{
    if (SelectedChannelId > 0 && OnChannelDblClick)
        OnChannelDblClick(this);
}

namespace {

// Walks the whole subtree without stopping at a match, because one channel may appear under
// several systems. The action must not add or remove nodes while the loop counts them.
template <class Action>
void ForEachLeafChannel(QTreeWidgetItem* node, std::int16_t id, const Action& action)
{
    for (int i = 0; i < node->childCount(); ++i) {
        QTreeWidgetItem* child = node->child(i);
        const std::uint32_t word = child->data(0, TChannelFunctionsFrame::NodeDataRole).toUInt();
        // A node with children is a system, so it is searched and not tested itself.
        if (child->childCount() > 0)
            ForEachLeafChannel(child, id, action);
        else if ((word & TChannelFunctionsFrame::ChannelNodeMark) == TChannelFunctionsFrame::ChannelNodeMark
                 && static_cast<std::int16_t>(word & 0xFFFF) == id)
            action(child);
    }
}

} // namespace

void TChannelFunctionsFrame::SetChannelImage(std::int16_t id, int image)
{
    if (id <= 0)
        return;
    // Starts from the invisible root to cover each top-level system. This changes tree nodes only,
    // not the rows of the two lists.
    ForEachLeafChannel(FunctionsTreeView->invisibleRootItem(), id,
                       [this, image](QTreeWidgetItem* node) { SetNodeImage(node, image); });
}

void TChannelFunctionsFrame::SetChannelText(std::int16_t id, const QString& text)
{
    if (id <= 0)
        return;
    // AddTreeChannelNode recognises existing channels by this text, so it should equal the name in
    // the configuration tree; otherwise the next expansion adds a second node.
    ForEachLeafChannel(FunctionsTreeView->invisibleRootItem(), id,
                       [&text](QTreeWidgetItem* node) { node->setText(0, text); });
}
