/*
 * Lets the user pick a channel from a category tree, a search list or one of three usage frames,
 * each on its own tab. The constructors build the widgets, and FillTree then chooses the page,
 * calls Refresh and selects the current channel. Refresh keeps the category nodes but replaces the
 * channel nodes below them, and it clears the selection, so those who call it select again
 * afterwards. Tree nodes and list lines carry the channel id in a data word, from which
 * GetSelectedChannel and SelectChannel work. The filters, the excluded data types and the set of
 * channel ids together decide which channels the tree offers.
 */
#include "app/channels/channel_select.h"

#include "app/channels/channel_config_services.h"
#include "app/channels/channel_images.h"
#include "app/channels/channel_select_words.h"
#include "app/channels/report_failures.h"
#include "app/controls/std_controls.h"
#include "app/controls/list_view.h"
#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_filer.h"
#include "device/device_config.h"
#include "foundation/prompt.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"

#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

using namespace channel_select_detail;

// Shared by all panels. A negative value means that no page is remembered, and FillTree then opens
// the search page.
int TChannelSelect::LastPageIndex = -1;

namespace {

// Lets the panel make the tree's nodes bold.
class ChannelTreeDelegate : public QStyledItemDelegate {
public:
    ChannelTreeDelegate(const TChannelSelect& panel, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_panel(panel)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base class fills in the option first; the panel then changes the finished option, so
        // its font is not overwritten.
        QStyledItemDelegate::initStyleOption(option, index);
        try {
            m_panel.TreeViewChannelsCustomDrawItem(index, *option);
        } catch (...) {
            // A painting pass cannot report; the node keeps its normal font.
        }
    }

private:
    const TChannelSelect& m_panel;
};

// Draws the search list's lines through the panel.
class ChannelListDelegate : public QStyledItemDelegate {
public:
    ChannelListDelegate(const TChannelSelect& panel, const int& itemHeight, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_panel(panel)
        , m_itemHeight(itemHeight)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The option arrives const, so a copy is completed with the item's text and state and
        // handed to the panel.
        QStyleOptionViewItem cell(option);
        initStyleOption(&cell, index);
        // Save and restore stand outside the try block, so the painter's state is put back even
        // when drawing throws halfway through a line.
        painter->save();
        try {
            m_panel.ListBoxChannelsDrawItem(*painter, cell, index);
        } catch (...) {
            // A painting pass cannot report; the line stays as drawn so far.
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width() + 20, m_itemHeight);
    }

private:
    const TChannelSelect& m_panel;
    // A reference to the panel's own height member, so a height that FillTree computes later
    // reaches sizeHint without a new delegate. A temporary must not be passed here.
    const int& m_itemHeight;
};

QVBoxLayout* PageLayout(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(8);
    return layout;
}

} // namespace

// The other constructors delegate to this one, so Build runs while m_filer and m_configTree are
// still unset and must not depend on them.
TChannelSelect::TChannelSelect(QWidget* owner, bool availableOnly, const IdentSet& channelIds, int currentChannel)
    : QWidget(owner)
    , m_channelIdSet(channelIds)
    , m_availableOnly(availableOnly)
    , m_currentChannel(currentChannel)
{
    Build();
}

// No configuration tree is made here, so UpdatePages hides the function, incomplete and unused
// pages.
TChannelSelect::TChannelSelect(QWidget* owner, CChannelListFiler* filer, bool availableOnly,
                               const IdentSet& channelIds, int currentChannel)
    : TChannelSelect(owner, availableOnly, channelIds, currentChannel)
{
    m_filer = filer;
}

TChannelSelect::TChannelSelect(CDeviceConfig* config, QWidget* owner, bool availableOnly,
                               const IdentSet& channelIds, int currentChannel)
    : TChannelSelect(owner, availableOnly, channelIds, currentChannel)
{
    // For a null or non-KVR configuration both the filer and the tree stay null: no categories or
    // channels are added, and the three usage pages are hidden.
    if (config != nullptr && GetChannelConfigServices().IsKvrConfiguration(*config)) {
        m_filer = config->GetChannelListFiler();
        m_configTree = MakeConfigTree(*config, 0);
    }
}

TChannelSelect::~TChannelSelect() = default;

void TChannelSelect::Build()
{
    setObjectName(QStringLiteral("ChannelSelect"));
    ImageList1 = MakeChannelSelectImages();
    // Points at the panel's own list until SetImages puts another in its place.
    m_images = &ImageList1;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1);

    const auto addPage = [this](const char* name, const char* caption) {
        auto* page = new QWidget();
        page->setObjectName(QString::fromLatin1(name));
        PageControl1->addTab(page, QString::fromLatin1(caption));
        return page;
    };
    // The order of these calls fixes the tab indexes, which other methods compare with the page
    // constants. A new tab in between would shift the pages behind it.
    CategoryTabSheet = addPage("CategoryTabSheet", "Category");
    FindTabSheet = addPage("FindTabSheet", "Search");
    FunctionTabSheet = addPage("FunctionTabSheet", "Function");
    IncompleteTabSheet = addPage("IncompleteTabSheet", "Incomplete");
    UnusedTabSheet = addPage("UnusedTabSheet", "Unused");

    QVBoxLayout* categoryLayout = PageLayout(CategoryTabSheet);
    TreeViewChannels = new QTreeWidget(CategoryTabSheet);
    TreeViewChannels->setObjectName(QStringLiteral("TreeViewChannels"));
    TreeViewChannels->setHeaderHidden(true);
    TreeViewChannels->setIndentation(19);
    TreeViewChannels->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeViewChannels->setSelectionMode(QAbstractItemView::SingleSelection);
    TreeViewChannels->setItemDelegate(new ChannelTreeDelegate(*this, TreeViewChannels));
    TreeViewChannels->installEventFilter(this);
    categoryLayout->addWidget(TreeViewChannels);
    CheckBoxShowUnassignedCat = new TStdCheckBox(QStringLiteral("Show Unassigned Channels"), CategoryTabSheet);
    CheckBoxShowUnassignedCat->setObjectName(QStringLiteral("CheckBoxShowUnassignedCat"));
    categoryLayout->addWidget(CheckBoxShowUnassignedCat);

    QVBoxLayout* findLayout = PageLayout(FindTabSheet);
    findLayout->setSpacing(2);
    LabelSearchText = new QLabel(QStringLiteral("Se&arch text :"), FindTabSheet);
    LabelSearchText->setObjectName(QStringLiteral("LabelSearchText"));
    findLayout->addWidget(LabelSearchText);
    EditChannelName = new TStdEdit(FindTabSheet);
    EditChannelName->setObjectName(QStringLiteral("EditChannelName"));
    EditChannelName->setToolTip(QStringLiteral("Search by typing the first few letters of each word"));
    LabelSearchText->setBuddy(EditChannelName);
    findLayout->addWidget(EditChannelName);
    findLayout->addSpacing(6);
    LabelChannels = new QLabel(QStringLiteral("&Channels :"), FindTabSheet);
    LabelChannels->setObjectName(QStringLiteral("LabelChannels"));
    findLayout->addWidget(LabelChannels);
    ListBoxChannels = new QListWidget(FindTabSheet);
    ListBoxChannels->setObjectName(QStringLiteral("ListBoxChannels"));
    ListBoxChannels->setAccessibleName(QStringLiteral("Channels"));
    ListBoxChannels->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBoxChannels->setUniformItemSizes(true);
    ListBoxChannels->setItemDelegate(new ChannelListDelegate(*this, m_itemHeight, ListBoxChannels));
    LabelChannels->setBuddy(ListBoxChannels);
    findLayout->addWidget(ListBoxChannels);
    findLayout->addSpacing(6);
    CheckBoxShowUnassignedFind = new TStdCheckBox(QStringLiteral("Show Unassigned Channels"), FindTabSheet);
    CheckBoxShowUnassignedFind->setObjectName(QStringLiteral("CheckBoxShowUnassignedFind"));
    findLayout->addWidget(CheckBoxShowUnassignedFind);

    IChannelUsageFrames& frames = GetChannelUsageFrames();
    // The smart pointers own the frames; FunctionSummary, IncompleteSummary and UnusedSummary are
    // plain aliases of them.
    m_functionSummary = frames.CreateFunctionsFrame(FunctionTabSheet);
    FunctionSummary = m_functionSummary.get();
    FunctionSummary->Widget()->setObjectName(QStringLiteral("FunctionSummary"));
    PageLayout(FunctionTabSheet)->addWidget(FunctionSummary->Widget());
    m_incompleteSummary = frames.CreateSummaryFrame(IncompleteTabSheet);
    IncompleteSummary = m_incompleteSummary.get();
    IncompleteSummary->Widget()->setObjectName(QStringLiteral("IncompleteSummary"));
    PageLayout(IncompleteTabSheet)->addWidget(IncompleteSummary->Widget());
    m_unusedSummary = frames.CreateSummaryFrame(UnusedTabSheet);
    UnusedSummary = m_unusedSummary.get();
    UnusedSummary->Widget()->setObjectName(QStringLiteral("UnusedSummary"));
    PageLayout(UnusedTabSheet)->addWidget(UnusedSummary->Widget());

    // Construction defaults of the functions frame.
    FunctionSummary->SetImages(m_images);
    FunctionSummary->SetAvailableImage(CandidateImage);
    FunctionSummary->DefaultImage = MarkedImage;
    FunctionSummary->SetTreeFilter(&m_filters);

    // What the user sets off here reports its own failures.
    const auto guarded = [this](auto handler) { return [this, handler] { ReportFailures(this, handler); }; };
    connect(PageControl1, &QTabWidget::currentChanged, this, guarded([this] { PageControl1Changing(); }));
    connect(TreeViewChannels, &QTreeWidget::currentItemChanged, this, guarded([this] { TreeViewChannelsChange(); }));
    connect(TreeViewChannels, &QTreeWidget::itemDoubleClicked, this, guarded([this] { TreeViewChannelsDblClick(); }));
    // The clicked signal comes from the user only, so the setChecked calls in FillTree do not run
    // this handler.
    connect(CheckBoxShowUnassignedCat, &QCheckBox::clicked, this,
            guarded([this] { CheckBoxShowUnassignedFindClick(CheckBoxShowUnassignedCat); }));
    connect(CheckBoxShowUnassignedFind, &QCheckBox::clicked, this,
            guarded([this] { CheckBoxShowUnassignedFindClick(CheckBoxShowUnassignedFind); }));
    connect(EditChannelName, &QLineEdit::textChanged, this, guarded([this] { EditChannelNameChange(); }));
    // Two signals lead to the same handler: currentRowChanged covers the keyboard and code, while
    // itemClicked covers a click on the row that is already current, which changes no row.
    connect(ListBoxChannels, &QListWidget::currentRowChanged, this, guarded([this] { ListBoxChannelsClick(); }));
    connect(ListBoxChannels, &QListWidget::itemClicked, this, guarded([this] { ListBoxChannelsClick(); }));
    connect(ListBoxChannels, &QListWidget::itemDoubleClicked, this,
            guarded([this] { ChannelDblClick(ListBoxChannels); }));
}

// ---- Filling -----------------------------------------------------------------

void TChannelSelect::FillTree()
{
    AppWaitCursor wait;
    // Lines are 16 pixels high at 96 dpi and grow with the resolution: 120 dpi gives 20 and 144
    // dpi gives 24. The lower bound of 1 keeps the height positive.
    m_itemHeight = std::max(1, 16 * logicalDpiY() / 96);
    // The delegate's size hint has just changed without the view knowing, so the layout is asked
    // for explicitly.
    ListBoxChannels->doItemsLayout();

    CheckBoxShowUnassignedCat->setVisible(ShowUnassignedControls);
    CheckBoxShowUnassignedFind->setVisible(ShowUnassignedControls);
    // Both check boxes show the one flag m_showUnassigned, so they are set together.
    CheckBoxShowUnassignedCat->setChecked(m_showUnassigned);
    CheckBoxShowUnassignedFind->setChecked(m_showUnassigned);

    m_searchListValid = false;
    setWindowTitle(m_availableOnly ? QStringLiteral("Select from Available Channels")
                                   : QStringLiteral("Select from All Channels"));
    {
        // Not a page change of the user's: the host asks for the page's focus itself.
        const QSignalBlocker blocker(PageControl1);
        // A remembered index beyond the last tab also falls back to the search page. A remembered
        // page that proves to be empty is dealt with in UpdatePages, which Refresh calls below.
        const bool remembered = LastPageIndex >= 0 && LastPageIndex < PageControl1->count();
        PageControl1->setCurrentIndex(remembered ? LastPageIndex : SearchPage);
    }
    m_alreadyGeneratedMessage = QStringLiteral("This channel is already being generated");
    Refresh();
    // Must follow Refresh, which creates the nodes to select and clears any earlier selection.
    SelectChannel(m_currentChannel, -1, false);
}

// Brings the pages, the tree and the search list into line with the present filters and flags. It
// may be called again at any time, but leaves no channel selected in the tree.
void TChannelSelect::Refresh()
{
    AddCategoryNodes();
    UpdatePages();

    {
        TreeViewChannels->setUpdatesEnabled(false);
        // Turns drawing on again on every way out, including an exception from ChannelPass;
        // otherwise the tree would stay frozen.
        struct ResumeDrawing {
            QWidget* tree;
            ~ResumeDrawing() { tree->setUpdatesEnabled(true); }
        } resume{TreeViewChannels};
        // Clearing the selection and deleting nodes would send a change for each step. The host
        // gets a single RaiseSelectionChange after the block instead.
        const QSignalBlocker blocker(TreeViewChannels);

        // Remembers the first visible node to restore the scroll position. ChannelPass deletes
        // channel nodes, so the category above is kept instead; a pointer to the channel node
        // would dangle.
        QTreeWidgetItem* top = TreeViewChannels->itemAt(0, 0);
        if (top != nullptr && IsChannelNode(top))
            top = top->parent();
        TreeViewChannels->setCurrentItem(nullptr);
        TreeViewChannels->clearSelection();
        ChannelPass(nullptr);
        if (top != nullptr)
            TreeViewChannels->scrollToItem(top, QAbstractItemView::PositionAtTop);
    }
    // The selection was cleared under the host's feet.
    RaiseSelectionChange();

    // The list is built only while its page is showing. Otherwise it is marked out of date, and
    // SelectChannel then leaves it alone.
    if (PageControl1->currentIndex() == SearchPage)
        BuildSearchList();
    else
        m_searchListValid = false;
}

void TChannelSelect::AddCategoryNodes()
{
    // Categories are added once per panel, as a second run would double them. Without a filer the
    // flag stays false, so a later call can still add them.
    if (m_categoriesAdded || m_filer == nullptr)
        return;
    m_categoriesAdded = true;
    {
        TreeViewChannels->setUpdatesEnabled(false);
        for (const std::int16_t id : RootCategories(*m_filer->GetChannelList()))
            AddCategoryNode(id, nullptr);
        TreeViewChannels->setUpdatesEnabled(true);
    }
    if (TreeViewChannels->topLevelItemCount() > 0)
        TreeViewChannels->setCurrentItem(TreeViewChannels->topLevelItem(0));
    RaiseSelectionChange();
}

// Adds a category and, by recursion, those below it. An id the list doesn't know adds nothing, and
// its children are not visited either.
void TChannelSelect::AddCategoryNode(std::int16_t id, QTreeWidgetItem* parentNode)
{
    const ChannelList& list = *m_filer->GetChannelList();
    CategoryBasics category;
    if (!list.TryGetCategory(id, category))
        return;
    auto* node = parentNode != nullptr ? new QTreeWidgetItem(parentNode) : new QTreeWidgetItem(TreeViewChannels);
    node->setText(0, AnsiToUnicode(category.Name));
    // The word is stored without CHANNEL_NODE_FLAG, which is what tells a category node from a
    // channel node.
    node->setData(0, NodeDataRole, IdWord(id));
    SetNodeImage(node, category.IconFlag ? FlaggedCategoryImage : CategoryImage);
    node->setExpanded(false);
    for (const std::int16_t child : ChildCategories(list, id))
        AddCategoryNode(child, node);
}

// Replaces the channel nodes below parentNode, with null standing for the top level, and leaves
// the category nodes in place.
void TChannelSelect::ChannelPass(QTreeWidgetItem* parentNode)
{
    // The level is copied first because deleting a node shifts the indexes of its siblings; a loop
    // over the live children would skip some.
    std::vector<QTreeWidgetItem*> level;
    const int count = parentNode != nullptr ? parentNode->childCount() : TreeViewChannels->topLevelItemCount();
    for (int i = 0; i < count; ++i)
        level.push_back(parentNode != nullptr ? parentNode->child(i) : TreeViewChannels->topLevelItem(i));

    for (QTreeWidgetItem* node : level) {
        if (IsChannelNode(node)) {
            // The item's destructor also takes it out of its parent, so no separate removal is
            // needed.
            delete node;
            continue;
        }
        const bool expanded = node->isExpanded();
        // The recursion runs before new channels are added, so it meets only old nodes, and the
        // channels end up behind the subcategories.
        ChannelPass(node);
        const std::int16_t categoryId = WordId(NodeWord(node));
        CategoryBasics category;
        if (m_filer != nullptr && m_filer->GetChannelList()->TryGetCategory(categoryId, category)) {
            for (const std::int16_t id : ChannelsInCategory(*m_filer->GetChannelList(), categoryId))
                AddChannelNode(id, node);
        }
        // Restores the state read before the children were removed and added again.
        node->setExpanded(expanded);
    }
}

void TChannelSelect::AddChannelNode(std::int16_t id, QTreeWidgetItem* categoryNode)
{
    if (m_filer == nullptr)
        return;
    const ChannelList& list = *m_filer->GetChannelList();
    CHANNEL_LIST_ENTRY entry;
    if (!list.TryGetChannel(id, entry) || !IsSelectable(id, entry))
        return;

    QString label;
    try {
        // Working out the units can throw. The host is then told through OnInvalidUnits, the entry
        // is read again in case the handler changed it, and the node shows the bare name.
        label = ChannelLabel(entry);
    } catch (const Exception&) {
        if (OnInvalidUnits)
            OnInvalidUnits(id, categoryNode);
        list.TryGetChannel(id, entry);
        label = ChannelName(entry);
    }

    auto* node = new QTreeWidgetItem(categoryNode);
    node->setText(0, label);
    node->setData(0, NodeDataRole, IdWord(id) | CHANNEL_NODE_FLAG);
    // With the set {5, 7} and current channel 7, the full list marks 5 and leaves 7 and 9 with
    // their candidate image. In available-only mode 5 and 7 keep theirs, while 9, listed only when
    // unassigned channels are shown, gets no icon.
    const bool inSet = m_channelIdSet.count(id) != 0;
    int image = CandidateImageOf(id, entry);
    if (m_availableOnly) {
        if (!inSet)
            image = -1;
    } else if (id != m_currentChannel && inSet) {
        image = MarkedImage;
    }
    SetNodeImage(node, image);
}

// Lets an exception about the units through, so that AddChannelNode can react to it;
// ChannelLabelOrName is the form that falls back to the name.
QString TChannelSelect::ChannelLabel(const CHANNEL_LIST_ENTRY& entry) const
{
    QString label = ChannelName(entry);
    if (ShowUnits) {
        const DisplayUnits units(entry.DataType, entry.Units, entry.DecimalExponent, -1);
        label += QStringLiteral(" (") + AnsiToUnicode(units.GetUnitsName()) + QStringLiteral(")");
    }
    return label;
}

QString TChannelSelect::ChannelLabelOrName(const CHANNEL_LIST_ENTRY& entry) const
{
    try {
        return ChannelLabel(entry);
    } catch (const Exception&) {
        return ChannelName(entry);
    }
}

// A channel must pass every test here. The last one applies in available-only mode, where a
// channel outside the set is left out unless unassigned channels are shown.
bool TChannelSelect::IsSelectable(std::int16_t id, const CHANNEL_LIST_ENTRY& entry) const
{
    if (!m_filters.Accept(id, entry))
        return false;
    if (m_excludedDataTypes.count(entry.DataType) != 0)
        return false;
    if (m_availableOnly && !m_showUnassigned && m_channelIdSet.count(id) == 0)
        return false;
    return true;
}

// The item filter doesn't hide a channel, it only changes its image. Without a filter every
// channel counts as a candidate.
int TChannelSelect::CandidateImageOf(std::int16_t id, const CHANNEL_LIST_ENTRY& entry) const
{
    return m_itemFilter == nullptr || m_itemFilter->Accept(id, entry) ? CandidateImage : MarkedImage;
}

void TChannelSelect::SetNodeImage(QTreeWidgetItem* node, int image) const
{
    // The index is stored even if no image matches it, so that ApplyImages can look it up again in
    // another image list. An index such as -1 gives an empty icon.
    node->setData(0, ImageIndexRole, image);
    const bool valid = m_images != nullptr && image >= 0 && image < m_images->size();
    node->setIcon(0, valid ? m_images->at(image) : QIcon());
}

void TChannelSelect::ApplyImages(QTreeWidgetItem* node) const
{
    SetNodeImage(node, node->data(0, ImageIndexRole).toInt());
    for (int i = 0; i < node->childCount(); ++i)
        ApplyImages(node->child(i));
}

bool TChannelSelect::IsPageVisible(int page) const
{
    return PageControl1->isTabVisible(page);
}

// Fills the usage pages and hides those with nothing to show. Pages are only ever hidden here, not
// shown again, and the incomplete page must be settled first because the function page's test asks
// whether it is visible.
void TChannelSelect::UpdatePages()
{
    const auto hidePage = [this](int page) {
        if (!IsPageVisible(page))
            return;
        // The user lands on the search page rather than on a hidden one.
        if (PageControl1->currentIndex() == page)
            PageControl1->setCurrentIndex(SearchPage);
        PageControl1->setTabVisible(page, false);
    };
    const auto prepareSummary = [this](IChannelUsageSummaryFrame& frame) {
        frame.OnChannelDblClick = [this](QObject* sender) { ChannelDblClick(sender); };
        frame.ChannelList()->SetSmallImages(frame.FrameImages());
        frame.ItemImage = SummaryOtherImage;
        frame.SetFilter(&m_filters);
    };
    const auto populated = [this](IChannelUsageSummaryFrame& frame) {
        frame.Populate(*m_configTree);
        return frame.ChannelList()->topLevelItemCount() > 0;
    };

    IncompleteSummary->SetShowDestinations(true);
    IncompleteSummary->SetDisplayOption(ChannelSummaryUsedNotGenerated);
    prepareSummary(*IncompleteSummary);
    // The order of the tests matters: populated dereferences m_configTree, so it may run only
    // after the null check, and a page that is ruled out is not populated at all.
    if (m_availableOnly || !AllowIncompletePage || !m_configTree || !populated(*IncompleteSummary))
        hidePage(IncompletePage);

    FunctionSummary->SetImages(m_images);
    FunctionSummary->OnChannelChange = [this](QObject*) { RaiseSelectionChange(); };
    FunctionSummary->OnChannelDblClick = [this](QObject* sender) { ChannelDblClick(sender); };
    // In the full list the function page goes along with the incomplete page. In available-only
    // mode that page is always hidden, so m_availableOnly has to admit the function page by
    // itself.
    if (!((IsPageVisible(IncompletePage) || m_availableOnly) && m_configTree
          && FunctionSummary->Populate(*m_configTree)))
        hidePage(FunctionPage);

    UnusedSummary->SetShowSources(true);
    UnusedSummary->SetDisplayOption(ChannelSummaryUnused);
    prepareSummary(*UnusedSummary);
    // The mirror image of the incomplete page: this one can appear in available-only mode only, so
    // the two are never visible together.
    if (!m_availableOnly || !AllowUnusedPage || !m_configTree || !populated(*UnusedSummary))
        hidePage(UnusedPage);
}

// ---- Selection ---------------------------------------------------------------

std::int16_t TChannelSelect::GetSelectedChannel() const
{
    // Only the page in front counts; a selection on another tab is ignored. The result is -1 when
    // that page has no channel selected.
    switch (PageControl1->currentIndex()) {
    case CategoryPage: {
        const QTreeWidgetItem* node = TreeViewChannels->currentItem();
        // Qt can keep a current item that is not selected, so both are checked. A selected
        // category is no channel and also gives -1.
        if (node == nullptr || !node->isSelected() || !IsChannelNode(node))
            return -1;
        return WordId(NodeWord(node));
    }
    case SearchPage: {
        const QListWidgetItem* item = ListBoxChannels->currentItem();
        if (item == nullptr || !item->isSelected())
            return -1;
        return WordId(LineWord(item));
    }
    case FunctionPage:
        return FunctionSummary->SelectedChannelId > 0 ? static_cast<std::int16_t>(FunctionSummary->SelectedChannelId)
                                                      : -1;
    case IncompletePage:
        return IncompleteSummary->SelectedChannelId > 0
            ? static_cast<std::int16_t>(IncompleteSummary->SelectedChannelId)
            : -1;
    case UnusedPage:
        return UnusedSummary->SelectedChannelId > 0 ? static_cast<std::int16_t>(UnusedSummary->SelectedChannelId)
                                                    : -1;
    default:
        return -1;
    }
}

// Selects a channel in the search list and the tree, or failing that its category. A negative
// categoryId means the first category of the channel.
void TChannelSelect::SelectChannel(int id, int categoryId, bool showMessage)
{
    if (m_filer == nullptr)
        return;
    const ChannelList& list = *m_filer->GetChannelList();
    CHANNEL_LIST_ENTRY entry;
    // The range is checked before the cast, because 65537 cut to 16 bits would pass for channel 1.
    const bool found = id >= INT16_MIN && id <= INT16_MAX && list.TryGetChannel(static_cast<std::int16_t>(id), entry);
    if (found && categoryId < 0)
        categoryId = entry.CategoryIds[0];

    bool selected = false;
    if (found && id > 0) {
        if (m_searchListValid) {
            for (int row = 0; row < ListBoxChannels->count(); ++row) {
                QListWidgetItem* item = ListBoxChannels->item(row);
                if (WordId(LineWord(item)) == id) {
                    ListBoxChannels->setCurrentItem(item);
                    ListBoxChannels->scrollToItem(item, QAbstractItemView::PositionAtTop);
                    selected = true;
                    break;
                }
            }
        }
        for (QTreeWidgetItemIterator it(TreeViewChannels); *it != nullptr; ++it) {
            QTreeWidgetItem* node = *it;
            const QTreeWidgetItem* parent = node->parent();
            // The parent has to match as well as the id, since a channel can have a node under
            // more than one category.
            if (IsChannelNode(node) && WordId(NodeWord(node)) == id && parent != nullptr && !IsChannelNode(parent)
                && WordId(NodeWord(parent)) == categoryId) {
                for (QTreeWidgetItem* up = node->parent(); up != nullptr; up = up->parent())
                    up->setExpanded(true);
                TreeViewChannels->setCurrentItem(node);
                TreeViewChannels->scrollToItem(node);
                selected = true;
                break;
            }
        }
        // Reached when neither the list nor the tree holds the channel although the dictionary
        // knows it, for example because a filter leaves it out.
        if (!selected && showMessage) {
            ShowMessageBox(QStringLiteral("The default channel for this selection is:\n\n     \"") + ChannelName(entry)
                               + QStringLiteral("\"\n\nThis channel is not being generated."),
                           windowTitle(), MB_OK | MB_ICONINFORMATION);
        } else if (selected) {
            if (QTreeWidgetItem* node = TreeViewChannels->currentItem(); node != nullptr && node->isSelected())
                node->setExpanded(true);
        }
    }

    // Falls back to opening the category: with id -1 and category 4, the node of category 4
    // becomes current. If both are negative, nothing changes.
    if (!selected && categoryId > 0) {
        for (QTreeWidgetItemIterator it(TreeViewChannels); *it != nullptr; ++it) {
            QTreeWidgetItem* node = *it;
            if (!IsChannelNode(node) && WordId(NodeWord(node)) == categoryId) {
                for (QTreeWidgetItem* up = node->parent(); up != nullptr; up = up->parent())
                    up->setExpanded(true);
                TreeViewChannels->setCurrentItem(node);
                node->setExpanded(true);
                break;
            }
        }
    }
}

void TChannelSelect::Reselect()
{
    SelectChannel(m_currentChannel, -1, false);
}

void TChannelSelect::AddFilter(std::unique_ptr<ChannelSelectFilter> filter)
{
    // A null filter is ignored. Otherwise the panel takes ownership, and Reselect brings back the
    // selection that Refresh clears.
    if (!filter)
        return;
    m_filters.AddFilter(std::move(filter));
    Refresh();
    Reselect();
}

void TChannelSelect::SetExcludedDataTypes(const std::set<std::int32_t>& dataTypes)
{
    // Handing in the panel's own set skips the copy and simply applies it again.
    if (&dataTypes != &m_excludedDataTypes)
        m_excludedDataTypes = dataTypes;
    Refresh();
    Reselect();
}

// The filter is not owned and has to stay alive while it is set. Tree nodes get their image when
// they are made, so they follow the new filter at the next Refresh.
void TChannelSelect::SetItemFilter(const ChannelSelectFilter* filter)
{
    const ChannelSelectFilter* previous = m_itemFilter;
    m_itemFilter = filter;
    // The functions frame follows only if it was still using the panel's former filter; one given
    // to it separately is kept.
    if (FunctionSummary->ListFilter == previous)
        FunctionSummary->ListFilter = filter;
}

// Keeps the pointer, not a copy, so the list must outlive its use here. Null is accepted and
// leaves the tree nodes without icons.
void TChannelSelect::SetImages(const ImageList* images)
{
    const ImageList* previous = m_images;
    m_images = images;
    for (int i = 0; i < TreeViewChannels->topLevelItemCount(); ++i)
        ApplyImages(TreeViewChannels->topLevelItem(i));
    ListBoxChannels->viewport()->update();
    // As with the item filter, a frame that was given its own images keeps them.
    if (FunctionSummary->Images() == previous)
        FunctionSummary->SetImages(images);
}

void TChannelSelect::SetDragEnabled(bool enabled)
{
    m_dragEnabled = enabled;
    const auto apply = [enabled](QAbstractItemView* view) {
        view->setDragEnabled(enabled);
        view->setDragDropMode(enabled ? QAbstractItemView::DragOnly : QAbstractItemView::NoDragDrop);
    };
    apply(TreeViewChannels);
    apply(ListBoxChannels);
    apply(IncompleteSummary->ChannelList());
    apply(UnusedSummary->ChannelList());
    // The functions frame has its own switch for dragging, while the other four views are set
    // directly.
    FunctionSummary->SetAllowDrag(enabled);
}
