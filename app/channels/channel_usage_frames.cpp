#include "app/channels/channel_usage_frames.h"

#include "app/controls/list_view.h"
#include "foundation/missing_wiring.h"

#include <QVBoxLayout>

namespace {

[[noreturn]] void RaiseUnwired()
{
    throw EMissingWiring("SetChannelUsageFrames");
}

// Where the program's frames are not installed (a window's test): empty
// frames that a window can lay out, raising when asked to fill themselves.
class UnwiredFunctionsFrame : public QWidget, public IChannelFunctionsFrame {
public:
    explicit UnwiredFunctionsFrame(QWidget* parent)
        : QWidget(parent)
        , m_tree(new QTreeWidget(this))
        , m_generates(new TListView(this))
        , m_uses(new TListView(this))
    {
        m_tree->setObjectName(QStringLiteral("FunctionsTreeView"));
        m_tree->setHeaderHidden(true);
        m_generates->setObjectName(QStringLiteral("GeneratesListView"));
        m_generates->hide();
        m_uses->setObjectName(QStringLiteral("UsesListView"));
        m_uses->hide();
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_tree);
    }

    QWidget* Widget() override { return this; }
    QTreeWidget* FunctionsTree() override { return m_tree; }
    TListView* GeneratesList() override { return m_generates; }
    TListView* UsesList() override { return m_uses; }
    bool Populate(CKvrConfigTree&) override { RaiseUnwired(); }
    void SetDisplayOption(int) override {}
    void SetShowUses(bool) override {}
    void SetShowGenerates(bool) override {}
    void SetAllowDrag(bool) override {}
    void SetAvailableImage(int image) override { UsesAvailableImage = GeneratesAvailableImage = image; }
    void SetTreeFilter(const ChannelSelectFilter*) override {}
    void SetChannelImage(std::int16_t, int) override {}
    void SetChannelText(std::int16_t, const QString&) override {}
    void SetImages(const ImageList* images) override { m_images = images; }
    const ImageList* Images() const override { return m_images; }

private:
    QTreeWidget* m_tree;
    TListView* m_generates;
    TListView* m_uses;
    const ImageList* m_images = nullptr;
};

class UnwiredSummaryFrame : public QWidget, public IChannelUsageSummaryFrame {
public:
    explicit UnwiredSummaryFrame(QWidget* parent)
        : QWidget(parent)
        , m_list(new TListView(this))
    {
        m_list->setObjectName(QStringLiteral("ActiveChannelsLV"));
        m_list->setAccessibleName(QStringLiteral("Channels"));
        m_list->setHeaderLabels({QStringLiteral("Channels")});
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_list);
    }

    QWidget* Widget() override { return this; }
    void SetShowDestinations(bool) override {}
    void SetDisplayOption(int) override {}
    void Populate(CKvrConfigTree&) override { RaiseUnwired(); }
    TListView* ChannelList() override { return m_list; }
    const ImageList* FrameImages() const override { return &m_images; }
    void SetShowSources(bool) override {}
    void SetFilter(const ChannelSelectFilter*) override {}
    QTreeWidgetItem* FindChannelItem(std::int16_t) override { return nullptr; }

private:
    TListView* m_list;
    ImageList m_images;
};

class UnwiredFrames : public IChannelUsageFrames {
public:
    std::unique_ptr<IChannelFunctionsFrame> CreateFunctionsFrame(QWidget* parent) override
    {
        return std::make_unique<UnwiredFunctionsFrame>(parent);
    }
    std::unique_ptr<IChannelUsageSummaryFrame> CreateSummaryFrame(QWidget* parent) override
    {
        return std::make_unique<UnwiredSummaryFrame>(parent);
    }
};

IChannelUsageFrames*& Installed()
{
    static IChannelUsageFrames* frames = nullptr;
    return frames;
}

} // namespace

IChannelUsageFrames& GetChannelUsageFrames()
{
    static UnwiredFrames standIn;
    return Installed() ? *Installed() : standIn;
}

IChannelUsageFrames* SetChannelUsageFrames(IChannelUsageFrames* frames)
{
    IChannelUsageFrames* previous = Installed();
    Installed() = frames;
    return previous;
}
