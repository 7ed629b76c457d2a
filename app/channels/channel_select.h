#pragma once

#include "app/channels/channel_usage_frames.h"
#include "app/channels/config_tree_services.h"
#include "channels/dictionary/channel_list_entry.h"
#include "channels/references/ident_set.h"
#include "channels/ui/channel_select_filter.h"
#include "foundation/word_start_search.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

class CChannelListFiler;
class CDeviceConfig;
class QKeyEvent;
class QLabel;
class QListWidget;
class QModelIndex;
class QPainter;
class QStyleOptionViewItem;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TStdCheckBox;
class TStdEdit;

// The panel with which the user picks one channel of the channel dictionary:
// a category tree, a search list and three pages showing the channels
// through the configuration's functions. It marks the channels the caller
// says are generated or available, offers only what its filters accept, and
// tells its host about selection changes and double clicks. Hosts embed it
// in a panel of their own window.
class TChannelSelect : public QWidget {
    Q_OBJECT
public:
    // Node data of the tree: the id in the low 16 bits, this bit for a channel node.
    static constexpr std::uint32_t CHANNEL_NODE_FLAG = 0x80000000u;
    // Object words of the search list: the id in the low 16 bits and these marks.
    static constexpr std::uint32_t MarkedBit = 0x80000000u;
    static constexpr std::uint32_t CandidateBit = 0x40000000u;

    // Indices of the panel's images.
    static constexpr int CategoryImage = 1;
    static constexpr int FlaggedCategoryImage = 2;
    static constexpr int CandidateImage = 4;
    static constexpr int MarkedImage = 5;
    // Indices of the summary frames' own images for chosen and other channels.
    static constexpr int SummaryChosenImage = 7;
    static constexpr int SummaryOtherImage = 0;

    // Item roles of the tree and the list: the data word and the image index.
    static constexpr int NodeDataRole = Qt::UserRole;
    static constexpr int ImageIndexRole = Qt::UserRole + 1;

    enum Page { CategoryPage = 0, SearchPage = 1, FunctionPage = 2, IncompletePage = 3, UnusedPage = 4 };

    // The page that was active when the last picker dialog closed; -1 at start.
    static int LastPageIndex;

    // Over a filer (not owned), without a configuration tree.
    TChannelSelect(QWidget* owner, CChannelListFiler* filer, bool availableOnly, const IdentSet& channelIds,
                   int currentChannel);
    // Over a configuration document: only the KVR document type gives the
    // panel its filer and a configuration tree, which the panel owns.
    TChannelSelect(CDeviceConfig* config, QWidget* owner, bool availableOnly, const IdentSet& channelIds,
                   int currentChannel);
    ~TChannelSelect() override;

    QTabWidget* PageControl1;
    QWidget* CategoryTabSheet;
    QWidget* FindTabSheet;
    QWidget* FunctionTabSheet;
    QWidget* IncompleteTabSheet;
    QWidget* UnusedTabSheet;
    QTreeWidget* TreeViewChannels;
    TStdCheckBox* CheckBoxShowUnassignedCat;
    QLabel* LabelSearchText;
    TStdEdit* EditChannelName;
    QLabel* LabelChannels;
    QListWidget* ListBoxChannels;
    TStdCheckBox* CheckBoxShowUnassignedFind;
    IChannelFunctionsFrame* FunctionSummary;
    IChannelUsageSummaryFrame* IncompleteSummary;
    IChannelUsageSummaryFrame* UnusedSummary;
    ImageList ImageList1;

    // Set by hosts before FillTree.
    bool ShowUnassignedControls = false;
    bool ShowUnits = false;
    bool AllowUnusedPage = true;
    bool AllowIncompletePage = true;

    // The selected channel may have changed.
    std::function<void(QObject* sender)> OnSelectionChange;
    // A channel was double-clicked.
    std::function<void(QObject* sender)> OnChannelDblClick;
    // The units of a channel cannot be built for its label in a category node.
    std::function<void(std::int16_t id, QTreeWidgetItem* categoryNode)> OnInvalidUnits;
    std::function<bool(std::int16_t id)> IsChannelBold;
    std::function<bool(std::int16_t id)> IsCategoryBold;

    // First fill and layout; hosts call it once the panel is embedded and visible.
    void FillTree();
    // Fills the pages again from the dictionary, the filters and the sets.
    void Refresh();
    // The selected channel of the active page; -1 when none.
    std::int16_t GetSelectedChannel() const;
    // Selects the channel in the list and in the tree under the category
    // (below 0: its first category); with showMessage, tells the user when
    // the channel is not offered.
    void SelectChannel(int id, int categoryId, bool showMessage);
    // Opens the search page with the text in its search field, the caret
    // after it, so that typing goes on where it began.
    void SearchFor(const QString& text);
    // Takes ownership; null is ignored.
    void AddFilter(std::unique_ptr<ChannelSelectFilter> filter);
    void SetExcludedDataTypes(const std::set<std::int32_t>& dataTypes);
    // Not owned; decides between the candidate and the marked image of candidates.
    void SetItemFilter(const ChannelSelectFilter* filter);
    // Not owned.
    void SetImages(const ImageList* images);
    void SetDragEnabled(bool enabled);
    void SetAlreadyGeneratedMessage(const QString& text) { m_alreadyGeneratedMessage = text; }
    const QString& GetAlreadyGeneratedMessage() const { return m_alreadyGeneratedMessage; }
    CKvrConfigTree* GetConfigTree() const { return m_configTree.get(); }
    const IdentSet& GetChannelIdSet() const { return m_channelIdSet; }
    // After a channel's settings were stored: new labels everywhere, and the
    // rename inside the configuration's maths expressions.
    void OnChannelEdited(std::int16_t id, const std::optional<std::string>& oldName);
    void MarkChannel(std::int16_t id, bool marked);
    // Gives the focus to the active page's main control.
    void PageChange(QWidget* hostForm);
    // Records the active page for the next picker.
    void FormClose();
    void SetShowUnassigned(bool show);

    void BuildSearchList();
    bool IsSelectable(std::int16_t id, const CHANNEL_LIST_ENTRY& entry) const;
    // The tree node of a category, null when it has none.
    QTreeWidgetItem* FindCategoryNode(std::int16_t categoryId) const;

    CChannelListFiler* Filer() const { return m_filer; }
    bool AvailableOnly() const { return m_availableOnly; }
    int CurrentChannel() const { return m_currentChannel; }
    const std::set<std::int32_t>& ExcludedDataTypes() const { return m_excludedDataTypes; }
    const ChannelSelectFilter* ItemFilter() const { return m_itemFilter; }
    bool ShowUnassigned() const { return m_showUnassigned; }
    bool DragEnabled() const { return m_dragEnabled; }
    bool SearchListValid() const { return m_searchListValid; }
    // The tree's plus or minus key was handled.
    bool KeyHandled() const { return m_keyHandled; }
    // Null until the search list was first built.
    const ObjectStringList* SearchList() const { return m_searchList.get(); }
    const ImageList* Images() const { return m_images; }
    // The image index of a search list word.
    int SearchLineImage(std::uint32_t word) const;

    // Handlers.
    void PageControl1Changing();
    void TreeViewChannelsChange();
    void TreeViewChannelsCustomDrawItem(const QModelIndex& node, QStyleOptionViewItem& option) const;
    void TreeViewChannelsDblClick();
    void CheckBoxShowUnassignedFindClick(QObject* sender);
    void EditChannelNameChange();
    void ListBoxChannelsClick();
    void ChannelDblClick(QObject* sender);
    void ListBoxChannelsDrawItem(QPainter& painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const;
    // True when the key was consumed.
    bool FormKeyDown(QKeyEvent* event);
    bool FormKeyPress(QKeyEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TChannelSelect(QWidget* owner, bool availableOnly, const IdentSet& channelIds, int currentChannel);
    void Build();
    void AddCategoryNodes();
    void AddCategoryNode(std::int16_t id, QTreeWidgetItem* parentNode);
    void ChannelPass(QTreeWidgetItem* parentNode);
    void AddChannelNode(std::int16_t id, QTreeWidgetItem* categoryNode);
    QString ChannelLabel(const CHANNEL_LIST_ENTRY& entry) const;
    // The label, or the bare name when the units cannot be built.
    QString ChannelLabelOrName(const CHANNEL_LIST_ENTRY& entry) const;
    int CandidateImageOf(std::int16_t id, const CHANNEL_LIST_ENTRY& entry) const;
    void SetNodeImage(QTreeWidgetItem* node, int image) const;
    void ApplyImages(QTreeWidgetItem* node) const;
    void UpdatePages();
    void ShowListLines(const ObjectStringList& lines);
    // The direct channel node of the id under a category node.
    QTreeWidgetItem* FindChannelNode(QTreeWidgetItem* categoryNode, std::int16_t id) const;
    // Calls the action with the channel's node under each of its categories.
    template <class Action>
    void ForEachChannelNode(std::int16_t id, Action action) const;
    void RaiseSelectionChange();
    bool IsPageVisible(int page) const;
    void Reselect();

    CChannelListFiler* m_filer = nullptr; // not owned
    ConfigTreePtr m_configTree;
    IdentSet m_channelIdSet;
    bool m_availableOnly;
    int m_currentChannel;
    std::set<std::int32_t> m_excludedDataTypes;
    ChannelSelectFilterList m_filters;
    const ChannelSelectFilter* m_itemFilter = nullptr; // not owned
    QString m_alreadyGeneratedMessage;
    std::unique_ptr<ObjectStringList> m_searchList;
    bool m_searchListValid = false;
    bool m_showUnassigned = false;
    bool m_dragEnabled = false;
    bool m_keyHandled = false;
    bool m_settingUnassigned = false;
    bool m_categoriesAdded = false;
    const ImageList* m_images = nullptr; // not owned once a host sets its own
    int m_itemHeight = 16;
    std::unique_ptr<IChannelFunctionsFrame> m_functionSummary;
    std::unique_ptr<IChannelUsageSummaryFrame> m_incompleteSummary;
    std::unique_ptr<IChannelUsageSummaryFrame> m_unusedSummary;
};
