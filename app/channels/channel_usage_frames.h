#pragma once

#include "app/channels/kvr_config_tree.h"
#include "app/channels/channel_services.h"

#include <QIcon>
#include <QList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ChannelSelectFilter;
class QObject;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TListView;

// The pictures of a window's tree and lists, by image index.
using ImageList = QList<QIcon>;

// TChannelFunctionsFrame as the channel picker embeds it: the systems of a
// configuration tree with the channels each uses and generates. The frame
// belongs to the configuration tree's subsystem; its fields are the ones
// hosts set and read directly.
class IChannelFunctionsFrame {
public:
    virtual ~IChannelFunctionsFrame() = default;

    // The frame's widget, a child of the parent it was made for.
    virtual QWidget* Widget() = 0;
    // FunctionsTreeView, GeneratesListView and UsesListView.
    virtual QTreeWidget* FunctionsTree() = 0;
    virtual TListView* GeneratesList() = 0;
    virtual TListView* UsesList() = 0;

    // Fills the tree from the configuration tree (kept by the host); true
    // when the tree has at least one node.
    virtual bool Populate(CKvrConfigTree& tree) = 0;
    virtual void SetDisplayOption(int option) = 0;
    virtual void SetShowUses(bool show) = 0;
    virtual void SetShowGenerates(bool show) = 0;
    virtual void SetAllowDrag(bool allow) = 0;
    // Sets both UsesAvailableImage and GeneratesAvailableImage.
    virtual void SetAvailableImage(int image) = 0;
    // Not owned; channels it refuses are never tree nodes.
    virtual void SetTreeFilter(const ChannelSelectFilter* filter) = 0;
    virtual void SetChannelImage(std::int16_t id, int image) = 0;
    virtual void SetChannelText(std::int16_t id, const QString& text) = 0;
    // The images of the tree and both lists (not owned).
    virtual void SetImages(const ImageList* images) = 0;
    virtual const ImageList* Images() const = 0;

    int SelectedChannelId = 0;
    int DefaultImage = 4;
    int UsesAvailableImage = 4;
    int GeneratesAvailableImage = 4;
    std::function<void(QObject* sender)> OnChannelChange;
    std::function<void(QObject* sender)> OnChannelDblClick;
    // Not owned; decides which channels count as available (images only).
    const ChannelSelectFilter* ListFilter = nullptr;
};

// TChannelSummaryFrame as the channel picker and the channel-in-use warning
// embed it: a list of channels chosen by the display option, with the
// functions that generate and use the selected one.
class IChannelUsageSummaryFrame : public IChannelSummaryFrame {
public:
    // ActiveChannelsLV.
    virtual TListView* ChannelList() = 0;
    // The frame's own images, which hosts attach to ChannelList().
    virtual const ImageList* FrameImages() const = 0;
    virtual void SetShowSources(bool show) = 0;
    // Not owned; restricts the candidate channels.
    virtual void SetFilter(const ChannelSelectFilter* filter) = 0;
    // The first item of the channel list holding the id; null for none or an id of 0 or below.
    virtual QTreeWidgetItem* FindChannelItem(std::int16_t id) = 0;

    std::int16_t SingleChannelId = 0;
    int SelectedChannelId = 0;
    int ItemImage = -1;
    std::vector<std::int32_t> ChannelIds;
    std::function<void(QObject* sender)> OnChannelDblClick;
};

// Display options of the summary frame the channel windows use.
inline constexpr int ChannelSummaryAll = 0;
inline constexpr int ChannelSummaryUnused = 2;
inline constexpr int ChannelSummarySingleChannel = 3;
inline constexpr int ChannelSummaryListedChannels = 4;

// Makes the usage frames. The program installs the KVR frames at start; tests
// install fakes. Without either, the frames show nothing and raise Exception
// when asked to fill themselves.
class IChannelUsageFrames {
public:
    virtual ~IChannelUsageFrames() = default;
    virtual std::unique_ptr<IChannelFunctionsFrame> CreateFunctionsFrame(QWidget* parent) = 0;
    virtual std::unique_ptr<IChannelUsageSummaryFrame> CreateSummaryFrame(QWidget* parent) = 0;
};

IChannelUsageFrames& GetChannelUsageFrames();
// Installs frames (not owned; null: empty frames that raise EMissingWiring when
// filled) and returns the previous ones.
IChannelUsageFrames* SetChannelUsageFrames(IChannelUsageFrames* frames);
