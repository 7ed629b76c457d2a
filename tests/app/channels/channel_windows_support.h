/*
 * Builds small dictionaries and a bare document, finds nodes in the channel picker, and replaces
 * three service interfaces with one object, FakeChannelWorld. While that object lives, windows get
 * their trees and usage frames from it, and the fake frames draw their rows and answers from its
 * public fields, which a test fills beforehand. A tree handle is really a FakeTree pointer cast to
 * CKvrConfigTree, so it may be read only through FakeChannelWorld::Of. Windows have to be gone
 * before the world is, since its destructor counts the trees still alive.
 */
#pragma once

// Fixtures of the channel window tests: a small dictionary, a configuration
// document carrying it, and the configuration tree, KVR document and usage
// frames that subsystems not built yet will provide, standing in as fakes
// that record what the windows ask of them.

#include "app/channels/channel_config_services.h"
#include "app/channels/channel_select.h"
#include "app/channels/channel_usage_frames.h"
#include "app/channels/config_tree_services.h"
#include "app/controls/list_view.h"
#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_filer.h"
#include "channels/dictionary/filer_messages.h"
#include "channels/ui/channel_select_filter.h"
#include "device/device_config.h"
#include "platform/ansi_text.h"
#include "platform/exception.h"

#include <QHBoxLayout>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <list>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace chanwin {

inline QString Text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// The picker's tree nodes of channels (or of categories) in tree order, of
// one id or, with -1, of any.
inline std::vector<QTreeWidgetItem*> PickerNodes(const TChannelSelect& picker, bool channels, int id = -1)
{
    std::vector<QTreeWidgetItem*> nodes;
    for (QTreeWidgetItemIterator it(picker.TreeViewChannels); *it != nullptr; ++it) {
        // The node's data word carries the kind in a flag and the id in its low 16 bits. Both are
        // compared because a channel and a category can share a number: in SmallList a category 1
        // and a channel 1 could exist side by side. The cast to a signed 16-bit value brings the
        // id back to the type used elsewhere.
        const auto word = (*it)->data(0, TChannelSelect::NodeDataRole).toUInt();
        const bool channel = (word & TChannelSelect::CHANNEL_NODE_FLAG) != 0;
        if (channel == channels && (id < 0 || static_cast<std::int16_t>(word & 0xFFFF) == id))
            nodes.push_back(*it);
    }
    return nodes;
}

// Returns the first match in tree order, or null when the picker doesn't show the channel. Pass a
// real id: a negative one is the wildcard of PickerNodes and would return whichever channel comes
// first.
inline QTreeWidgetItem* ChannelNode(const TChannelSelect& picker, std::int16_t id)
{
    const auto nodes = PickerNodes(picker, true, id);
    return nodes.empty() ? nullptr : nodes.front();
}

// Works like ChannelNode for categories. The -1 that marks a root's parent is a wildcard here too,
// so it yields the first category and not null.
inline QTreeWidgetItem* CategoryNode(const TChannelSelect& picker, std::int16_t id)
{
    const auto nodes = PickerNodes(picker, false, id);
    return nodes.empty() ? nullptr : nodes.front();
}

inline CHANNEL_LIST_ENTRY Entry(std::int16_t id, const std::string& name, std::int16_t category,
                                std::int16_t dataType = 0, std::int16_t units = 0, std::int16_t exponent = 0,
                                const std::string& abbreviation = std::string())
{
    CHANNEL_LIST_ENTRY entry;
    entry.Id = id;
    // Name and abbreviation are fixed-size fields, so the field size goes along with the text.
    SetFixedFieldText(entry.Name, CHANNEL_LIST_ENTRY::kNameSize, name);
    SetFixedFieldText(entry.Abbreviation, CHANNEL_LIST_ENTRY::kAbbreviationSize, abbreviation);
    entry.DataType = dataType;
    entry.Units = units;
    entry.DecimalExponent = exponent;
    // Fills the first category slot only, which places the channel under a single category.
    entry.CategoryIds[0] = category;
    entry.CheckRecommendedRate = 1;
    entry.NoAntiAliasFilter = 1;
    return entry;
}

// A parent of -1 makes the category a root. The order number counts among siblings, so it starts
// again under each parent.
inline ListedCategory Category(std::int16_t id, std::int16_t parent, std::int16_t order, const std::string& name,
                               bool iconFlag = false)
{
    ListedCategory category;
    category.Id = id;
    category.ParentId = parent;
    category.Order = order;
    category.Name = name;
    category.IconFlag = iconFlag;
    return category;
}

// Engine (1, root) with Pressures (2) under it, and Chassis (3, root).
inline ChannelList CategoriesOnly()
{
    ChannelList list;
    // Parents go in before their children. Engine and Chassis are roots with orders 1 and 2,
    // Pressures is 1 again below Engine, and Chassis alone has the icon flag set.
    list.InsertCategory(Category(1, -1, 1, "Engine"));
    list.InsertCategory(Category(2, 1, 1, "Pressures"));
    list.InsertCategory(Category(3, -1, 2, "Chassis", true));
    return list;
}

// The dictionary most tests use: 10, 11 and 12 under Pressures, 20 straight
// under the root Engine, 30 under Chassis.
inline ChannelList SmallList()
{
    // The entries differ in more than their names: 10 and 12 share units 1, 20 and 30 share units
    // 2, and 11 has units 4 and exponent -2.
    ChannelList list = CategoriesOnly();
    list.AddChannel(Entry(10, "Oil Pressure", 2, 1, 1, 0, "OilP"));
    list.AddChannel(Entry(11, "Fuel Pressure", 2, 1, 4, -2, "FuelP"));
    list.AddChannel(Entry(12, "Brake Pressure", 2, 1, 1, -1, "BrkP"));
    list.AddChannel(Entry(20, "Engine Speed", 1, 9, 2, 0, "RPM"));
    list.AddChannel(Entry(30, "Wheel Speed", 3, 4, 2, -1, "WSpd"));
    return list;
}

// The caller owns the filer returned. The parent stays with whoever made it and defaults to none,
// which leaves the given list as the filer's only layer.
inline std::unique_ptr<CChannelListFiler> MakeFiler(const ChannelList& list, CChannelListFiler* parent = nullptr)
{
    auto filer = std::make_unique<CChannelListFiler>(parent);
    filer->SetChannelList(&list);
    return filer;
}

inline std::string NameOf(const ChannelList& list, std::int16_t id)
{
    return list.GetChannelName(id, "?", "-");
}

// Together with DropMessage this is what WithQuietFilers installs. Both are plain functions, so
// their addresses stay valid however long the filers keep them.
inline bool AlwaysQuiet()
{
    return true;
}

inline void DropMessage(const QString&) {}

// Called inside the base class initializer of ChannelTestConfig, because arguments are evaluated
// before the base constructor runs; a call in the constructor's body would come too late. The
// number returned is just handed on as the base's first argument. Nothing in this header ends
// quiet mode again, so it stays on for later tests in the process.
inline std::int32_t WithQuietFilers()
{
    // The process-wide dictionary the document's own filer starts from would
    // otherwise ask for its missing files.
    SetFilerQuietMode(&AlwaysQuiet, &DropMessage);
    return 2;
}

// A configuration document over its own dictionary; nothing else of it is used.
class ChannelTestConfig : public CDeviceConfig {
public:
    explicit ChannelTestConfig(const ChannelList& list)
        : CDeviceConfig(WithQuietFilers(), nullptr, nullptr)
    {
        // The filer is replaced first and given its list second. The other way round the list
        // would go to the filer being replaced, and the new one, which has no parent to fall back
        // on, would know no channels.
        SetChannelListFiler(new CChannelListFiler(nullptr), true);
        GetChannelListFiler()->SetChannelList(&list);
    }

    // The remaining overrides give empty answers: no copies, a null image of size 0, and SetImage
    // refusing what it gets. IsEqual goes by identity, so two documents over equal dictionaries
    // still differ.
    std::unique_ptr<CDeviceConfig> Clone() const override { return nullptr; }
    std::unique_ptr<CDeviceConfig> CreateNew() const override { return nullptr; }
    bool IsEqual(const CDeviceConfig& other) const override { return &other == this; }
    std::uint8_t* GetWritableImage() override { return nullptr; }
    const std::uint8_t* GetImage() const override { return nullptr; }
    std::int32_t GetImageSize() const override { return 0; }
    std::int16_t GetImageVersion() const override { return 0; }
    bool SetImage(const std::uint8_t*, std::int32_t, std::int16_t) override { return false; }
    std::int32_t CompareImage(const std::uint8_t*, std::int32_t) const override { return 0; }
    std::uint32_t ComputeImageCrc() const override { return 0; }
    std::uint32_t GetImageCrc() const override { return 0; }
    void SetImageCrc(std::uint32_t) override {}
    void StampImage(std::int32_t, std::uint32_t, std::int16_t, std::uint32_t, std::int16_t) override {}
    void UpdateImageCrc() override {}
    void SetConfigName(const std::string&) override {}
    bool ExportDbcFile(const std::string&) override { return false; }
    IQuarnDevice* GetRootDevice() override { return nullptr; }
    void AssignRootDevice(const IQuarnDevice*) override {}
    void BuildChanDescList() override {}
};

// What a fake tree knows of one channel.
struct ChannelUsage {
    bool Used = false;
    // The generating system's path name; empty when none generates it.
    std::string Source;
    // Set by the test and not derived from Source. The world answers path questions from Source,
    // while the summary frame filters on this flag, so a test that needs both has to set both.
    bool Generated = false;
};

// What a tree handle points to. Config is borrowed from the caller of CreateConfigTree, and
// Argument keeps the number passed along with it.
struct FakeTree {
    CDeviceConfig* Config;
    int Argument;
};

// Declared early because the frames hold a reference to the world. Their constructors and Populate
// bodies follow after the world's definition, where its members can be used.
class FakeChannelWorld;

// A summary frame listing the fake tree's channels by display option.
class FakeSummaryFrame : public QWidget, public IChannelUsageSummaryFrame {
public:
    FakeSummaryFrame(QWidget* parent, FakeChannelWorld& world);

    QWidget* Widget() override { return this; }
    void SetShowDestinations(bool show) override { ShowDestinations = show; }
    // Like the other setters it only records the value. Rows change at the next Populate, so a
    // host has to set its options first.
    void SetDisplayOption(int option) override { DisplayOption = option; }
    void Populate(CKvrConfigTree& tree) override;
    TListView* ChannelList() override { return m_list; }
    const ImageList* FrameImages() const override { return &m_images; }
    void SetShowSources(bool show) override { ShowSources = show; }
    // Recorded for the test to inspect. Populate doesn't consult it, so the rows are the same with
    // and without a filter.
    void SetFilter(const ChannelSelectFilter* filter) override { Filter = filter; }
    QTreeWidgetItem* FindChannelItem(std::int16_t id) override
    {
        // Having id > 0 in the loop condition makes zero and negative ids return null without
        // looking at a row. With duplicate rows the first one wins.
        for (int i = 0; id > 0 && i < m_list->topLevelItemCount(); ++i) {
            if (static_cast<std::int16_t>(m_list->topLevelItem(i)->data(0, TListView::DataRole).toInt()) == id)
                return m_list->topLevelItem(i);
        }
        return nullptr;
    }

    bool ShowDestinations = false;
    bool ShowSources = false;
    int DisplayOption = 0;
    const ChannelSelectFilter* Filter = nullptr;
    // Counts calls of Populate, so a test can tell a refreshed frame from one left alone.
    int Populations = 0;

private:
    FakeChannelWorld& m_world;
    TListView* m_list;
    ImageList m_images;
};

// A functions frame that only records what its host sets.
class FakeFunctionsFrame : public QWidget, public IChannelFunctionsFrame {
public:
    FakeFunctionsFrame(QWidget* parent, FakeChannelWorld& world);

    QWidget* Widget() override { return this; }
    QTreeWidget* FunctionsTree() override { return m_tree; }
    TListView* GeneratesList() override { return m_generates; }
    TListView* UsesList() override { return m_uses; }
    bool Populate(CKvrConfigTree& tree) override;
    void SetDisplayOption(int option) override { DisplayOption = option; }
    void SetShowUses(bool show) override { ShowUses = show; }
    void SetShowGenerates(bool show) override { ShowGenerates = show; }
    void SetAllowDrag(bool allow) override { AllowDrag = allow; }
    // One call sets both image numbers, for the uses and the generates side alike.
    void SetAvailableImage(int image) override { UsesAvailableImage = GeneratesAvailableImage = image; }
    void SetTreeFilter(const ChannelSelectFilter* filter) override { TreeFilter = filter; }
    // Keeps the last image set for an id and leaves the tree widget as it is; SetChannelText does
    // the same with captions.
    void SetChannelImage(std::int16_t id, int image) override { ChannelImages[id] = image; }
    void SetChannelText(std::int16_t id, const QString& text) override { Texts[id] = text; }
    void SetImages(const ImageList* images) override { m_images = images; }
    const ImageList* Images() const override { return m_images; }

    int DisplayOption = 0;
    bool ShowUses = false;
    bool ShowGenerates = false;
    bool AllowDrag = false;
    const ChannelSelectFilter* TreeFilter = nullptr;
    std::map<std::int16_t, int> ChannelImages;
    std::map<std::int16_t, QString> Texts;

private:
    FakeChannelWorld& m_world;
    QTreeWidget* m_tree;
    TListView* m_generates;
    TListView* m_uses;
    const ImageList* m_images = nullptr;
};

// Installs the fakes of the KVR document, the configuration tree and the
// usage frames while it lives.
class FakeChannelWorld : public IChannelConfigServices, public IConfigTreeServices, public IChannelUsageFrames {
public:
    // Each Set function returns the service installed before, which is kept for the destructor.
    // The public fields are declared ahead of these pointers and are therefore ready by the time
    // the first service is installed.
    FakeChannelWorld()
        : m_previousConfig(SetChannelConfigServices(this))
        , m_previousTrees(SetConfigTreeServices(this))
        , m_previousFrames(SetChannelUsageFrames(this))
    {
    }
    // Puts the earlier services back in reverse order, so worlds can be nested as long as the
    // inner one ends first. A tree still counted here means a window went away without calling
    // DeleteConfigTree.
    ~FakeChannelWorld() override
    {
        SetChannelUsageFrames(m_previousFrames);
        SetConfigTreeServices(m_previousTrees);
        SetChannelConfigServices(m_previousConfig);
        EXPECT_EQ(LiveTrees, 0) << "trees never deleted";
    }
    // The services hold this object's address, so a copy would not be the installed one, yet its
    // destructor would still reset them.
    FakeChannelWorld(const FakeChannelWorld&) = delete;
    FakeChannelWorld& operator=(const FakeChannelWorld&) = delete;

    // The documents of the KVR type; others give the picker nothing.
    std::vector<const CDeviceConfig*> KvrConfigs;
    IdentSet OutputChannels;
    // One map serves all trees of this world. It is ordered by id, and the summary frame's general
    // listing comes out in that order.
    std::map<std::int16_t, ChannelUsage> Usage;
    bool MakesTrees = true;
    bool FunctionsHaveSystems = true;
    int TreesMade = 0;
    int LiveTrees = 0;
    std::vector<std::pair<std::string, std::string>> Renames;
    // Plain pointers for the test to look through, as the frames belong to whoever asked for them.
    // An entry must not be used once its window is destroyed.
    std::vector<FakeSummaryFrame*> SummaryFrames;
    std::vector<FakeFunctionsFrame*> FunctionsFrames;

    bool IsKvrConfiguration(const CDeviceConfig& config) override
    {
        // Compares addresses, so a document counts as KVR only after the test has listed that very
        // object.
        return std::find(KvrConfigs.begin(), KvrConfigs.end(), &config) != KvrConfigs.end();
    }
    // Replaces the contents of the set instead of adding to them, and gives the same answer for
    // any document.
    void GetOutputChannels(CDeviceConfig&, IdentSet& ids) override { ids = OutputChannels; }
    void RenameChannelInExpressions(CDeviceConfig&, const std::string& oldName, const std::string& newName) override
    {
        Renames.emplace_back(oldName, newName);
    }
    CDeviceConfig* GetTreeDeviceConfig(CKvrConfigTree& tree) override { return Of(tree).Config; }
    bool IsChannelUsed(CKvrConfigTree&, std::int16_t id) override
    {
        const auto it = Usage.find(id);
        return it != Usage.end() && it->second.Used;
    }
    bool GetChannelSourcePathName(CKvrConfigTree&, std::int16_t id, std::string& pathName) override
    {
        const auto it = Usage.find(id);
        // A channel missing from Usage and one with an empty Source both count as not generated.
        // In either case pathName is left as the caller had it.
        if (it == Usage.end() || it->second.Source.empty())
            return false;
        pathName = it->second.Source;
        return true;
    }

    CKvrConfigTree* CreateConfigTree(CDeviceConfig& config, int argument) override
    {
        // Refuses before anything is counted, so TreesMade and LiveTrees cover only trees really
        // handed out.
        if (!MakesTrees)
            return nullptr;
        ++TreesMade;
        ++LiveTrees;
        // Each tree has its own allocation, so its address, which is the handle, stays the same as
        // others come and go.
        m_trees.push_back(std::make_unique<FakeTree>(FakeTree{&config, argument}));
        return reinterpret_cast<CKvrConfigTree*>(m_trees.back().get());
    }
    void DeleteConfigTree(CKvrConfigTree* tree) override
    {
        for (auto it = m_trees.begin(); it != m_trees.end(); ++it) {
            if (reinterpret_cast<CKvrConfigTree*>(it->get()) == tree) {
                // Erasing frees the tree and invalidates the iterator, hence the immediate return.
                // A second delete of the same handle no longer finds it and ends in the failure
                // below.
                m_trees.erase(it);
                --LiveTrees;
                return;
            }
        }
        ADD_FAILURE() << "a tree deleted twice or never made";
    }
    CImageWriteHandle GetConfigImage(CKvrConfigTree&) override { return {}; }

    std::unique_ptr<IChannelFunctionsFrame> CreateFunctionsFrame(QWidget* parent) override
    {
        auto frame = std::make_unique<FakeFunctionsFrame>(parent, *this);
        // The raw pointer is noted before ownership passes to the caller with the return.
        FunctionsFrames.push_back(frame.get());
        return frame;
    }
    std::unique_ptr<IChannelUsageSummaryFrame> CreateSummaryFrame(QWidget* parent) override
    {
        auto frame = std::make_unique<FakeSummaryFrame>(parent, *this);
        SummaryFrames.push_back(frame.get());
        return frame;
    }

    // Valid only for handles from CreateConfigTree of this class, since the cast checks nothing.
    static FakeTree& Of(CKvrConfigTree& tree) { return *reinterpret_cast<FakeTree*>(&tree); }

private:
    IChannelConfigServices* m_previousConfig;
    IConfigTreeServices* m_previousTrees;
    IChannelUsageFrames* m_previousFrames;
    std::list<std::unique_ptr<FakeTree>> m_trees;
};

inline FakeSummaryFrame::FakeSummaryFrame(QWidget* parent, FakeChannelWorld& world)
    : QWidget(parent)
    , m_world(world)
    , m_list(new TListView(this))
{
    m_list->setObjectName(QStringLiteral("ActiveChannelsLV"));
    m_list->setHeaderLabels({QStringLiteral("Channels")});
    // Eight blank entries make the image numbers 0 to 7 usable without real pictures.
    m_images = ImageList(8, QIcon());
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
}

inline void FakeSummaryFrame::Populate(CKvrConfigTree& tree)
{
    ++Populations;
    // Starts from an empty list, so populating again replaces the rows.
    m_list->clear();
    const ::ChannelList* list = FakeChannelWorld::Of(tree).Config->GetChannelList();
    const auto add = [&](std::int16_t id, int image) {
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(0, AnsiToUnicode(list->GetChannelName(id, "Undefined", "")));
        // The id is stored with the row because FindChannelItem searches by it, not by caption.
        item->setData(0, TListView::DataRole, static_cast<int>(id));
        item->setData(0, TListView::ImageIndexRole, image);
    };
    // The single channel needs only an entry in Usage; its flags don't matter. An unknown id
    // leaves the list empty.
    if (DisplayOption == ChannelSummarySingleChannel) {
        if (m_world.Usage.count(SingleChannelId) != 0)
            add(SingleChannelId, -1);
        return;
    }
    if (DisplayOption == ChannelSummaryListedChannels) {
        // Keeps the order and the repeats of ChannelIds. With 45 in Usage and 99 not, the ids 45,
        // 99, 45 give two rows, both for 45.
        for (const std::int32_t value : ChannelIds) {
            if (m_world.Usage.count(static_cast<std::int16_t>(value)) != 0)
                add(static_cast<std::int16_t>(value), -1);
        }
        return;
    }
    for (const auto& [id, usage] : m_world.Usage) {
        // Option 1 lists what isn't generated, option 2 what isn't used, and any other value lists
        // everything. A channel with Used false and Generated true thus appears under 0 and 2 but
        // not under 1.
        const bool listed = DisplayOption == 1 ? !usage.Generated : DisplayOption == 2 ? !usage.Used : true;
        if (listed)
            add(id, ItemImage);
    }
}

inline FakeFunctionsFrame::FakeFunctionsFrame(QWidget* parent, FakeChannelWorld& world)
    : QWidget(parent)
    , m_world(world)
    , m_tree(new QTreeWidget(this))
    , m_generates(new TListView(this))
    , m_uses(new TListView(this))
{
    m_tree->setObjectName(QStringLiteral("FunctionsTreeView"));
    // Both lists exist so that the host can reach them. They stay hidden and outside the layout,
    // which holds the tree alone.
    m_generates->hide();
    m_uses->hide();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);
}

inline bool FakeFunctionsFrame::Populate(CKvrConfigTree&)
{
    // The tree is emptied even when the answer will be false, so no node from an earlier call is
    // left. The handle passed in is not looked at.
    m_tree->clear();
    if (m_world.FunctionsHaveSystems)
        new QTreeWidgetItem(m_tree, QStringList{QStringLiteral("Connections")});
    return m_world.FunctionsHaveSystems;
}

} // namespace chanwin
