#include "app/channels/channel_usage_frames.h"

#include "app/controls/list_view.h"
#include "platform/exception.h"

#include <QVBoxLayout>

namespace {

[[noreturn]] void RaiseNotAvailable()
{
    throw Exception(QStringLiteral("The channel usage views are not available yet."));
}

// An empty tree where the functions frame will be; it fills nothing.
class NotAvailableFunctionsFrame : public QWidget, public IChannelFunctionsFrame {
public:
    explicit NotAvailableFunctionsFrame(QWidget* parent)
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
    bool Populate(CKvrConfigTree&) override { RaiseNotAvailable(); }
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

class NotAvailableSummaryFrame : public QWidget, public IChannelUsageSummaryFrame {
public:
    explicit NotAvailableSummaryFrame(QWidget* parent)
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
    void Populate(CKvrConfigTree&) override { RaiseNotAvailable(); }
    TListView* ChannelList() override { return m_list; }
    const ImageList* FrameImages() const override { return &m_images; }
    void SetShowSources(bool) override {}
    void SetFilter(const ChannelSelectFilter*) override {}
    QTreeWidgetItem* FindChannelItem(std::int16_t) override { return nullptr; }

private:
    TListView* m_list;
    ImageList m_images;
};

class NotAvailableFrames : public IChannelUsageFrames {
public:
    std::unique_ptr<IChannelFunctionsFrame> CreateFunctionsFrame(QWidget* parent) override
    {
        return std::make_unique<NotAvailableFunctionsFrame>(parent);
    }
    std::unique_ptr<IChannelUsageSummaryFrame> CreateSummaryFrame(QWidget* parent) override
    {
        return std::make_unique<NotAvailableSummaryFrame>(parent);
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
    static NotAvailableFrames standIn;
    return Installed() ? *Installed() : standIn;
}

IChannelUsageFrames* SetChannelUsageFrames(IChannelUsageFrames* frames)
{
    IChannelUsageFrames* previous = Installed();
    Installed() = frames;
    return previous;
}
