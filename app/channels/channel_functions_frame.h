/*
 * Declares the widget that shows which channels the systems of a configuration use and generate.
 * Callers drive it through IChannelFunctionsFrame: they set the display options, filter and
 * images, then hand over a configuration with Populate. The private helpers build system nodes and
 * attach channels to them or to the two lists. The configuration tree, filter and image list are
 * held as plain pointers, so their owners must keep them alive while the frame uses them.
 */
#pragma once

#include "app/channels/channel_usage_frames.h"

#include <QWidget>

#include <cstdint>
#include <string>

class QSplitter;
class QTreeWidgetItem;

// The systems of a configuration tree with the channels each uses and
// generates: as child nodes of their system, or in two lists beside the tree.
class TChannelFunctionsFrame : public QWidget, public IChannelFunctionsFrame {
    Q_OBJECT
public:
    // Node data of the tree: a channel node's word has all ones in its high half.
    static constexpr int NodeDataRole = Qt::UserRole;
    static constexpr int SystemRole = Qt::UserRole + 1;
    static constexpr int ImageIndexRole = Qt::UserRole + 2;
    // Leaves the low 16 bits free, the width of the ids used here: id 5 combined with the mark
    // gives 0xFFFF0005. A negative id widened with its sign already has ones in the high half.
    static constexpr std::uint32_t ChannelNodeMark = 0xFFFF0000u;

    explicit TChannelFunctionsFrame(QWidget* owner);

    QTreeWidget* FunctionsTreeView;
    QSplitter* VSplitter;
    QWidget* DetailsPanel;
    TListView* GeneratesListView;
    QSplitter* HSplitter;
    TListView* UsesListView;

    // Gives code that holds just the interface the QWidget side without a cast.
    QWidget* Widget() override { return this; }
    QTreeWidget* FunctionsTree() override { return FunctionsTreeView; }
    TListView* GeneratesList() override { return GeneratesListView; }
    TListView* UsesList() override { return UsesListView; }

    bool Populate(CKvrConfigTree& tree) override;
    // Stores the value and rebuilds nothing, so the multi-select dialog sets it before it calls
    // FillTree.
    void SetDisplayOption(int option) override { m_displayOption = option; }
    void SetShowUses(bool show) override;
    void SetShowGenerates(bool show) override;
    void SetChannelsInTree(bool inTree);
    void SetAllowDrag(bool allow) override;
    // Writes one index to both sides, so a different value given to one of them is lost at the
    // next call.
    void SetAvailableImage(int image) override { UsesAvailableImage = GeneratesAvailableImage = image; }
    void SetTreeFilter(const ChannelSelectFilter* filter) override { m_treeFilter = filter; }
    void SetChannelImage(std::int16_t id, int image) override;
    void SetChannelText(std::int16_t id, const QString& text) override;
    void SetImages(const ImageList* images) override;
    const ImageList* Images() const override { return m_images; }

    // Null until a tree has been stored, so callers must check it.
    CKvrConfigTree* ConfigTree() const { return m_configTree; }
    int DisplayOption() const { return m_displayOption; }
    bool ChannelsInTree() const { return m_channelsInTree; }
    bool ShowUses() const { return m_showUses; }
    bool ShowGenerates() const { return m_showGenerates; }

    // Handlers.
    void PopulateDetails(QTreeWidgetItem* node);
    void ExpandNode(QTreeWidgetItem* node);
    void DispatchChannelChange(QObject* sender, QTreeWidgetItem* item);
    void DispatchChannelDblClick();

private:
    void Arrange();
    void AddSystemNode(const RQVSystemOfKvr& system, QTreeWidgetItem* parent);
    int AvailabilityImage(const RQVChannelOfKvr& channel, int availableImage) const;
    bool Accepts(const ChannelSelectFilter* filter, std::int16_t id) const;
    void AddTreeChannelNode(const RQVChannelOfKvr& channel, QTreeWidgetItem* node, int availableImage);
    void AddListItem(TListView* list, const std::string& role, const RQVChannelOfKvr& channel, int availableImage);
    void SetNodeImage(QTreeWidgetItem* node, int image) const;
    void SizeColumns(TListView* list) const;
    std::string NameOf(const RQVChannelOfKvr& channel) const;

    CKvrConfigTree* m_configTree = nullptr; // not owned
    int m_displayOption = 0;
    // The multi-select dialog turns on exactly one of these two: generates for available channels,
    // uses for all channels.
    bool m_showGenerates = false;
    bool m_showUses = false;
    bool m_channelsInTree = true;
    bool m_allowDrag = false;
    const ChannelSelectFilter* m_treeFilter = nullptr; // not owned
    const ImageList* m_images = nullptr;               // not owned
};
