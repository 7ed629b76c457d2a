/*
 * Implements the channel windows' service interfaces for KVR documents and installs them. KvrTrees
 * makes and deletes trees and opens the image for writing, KvrChannelConfig answers questions
 * about channels, and KvrFrames builds the usage frames. Each has one shared instance behind an
 * accessor function. InstallKvrChannelServices puts all three in place for good, while
 * KvrChannelWindowsScope does so for its own lifetime and then restores what it replaced.
 */
#include "app/channels/kvr_channel_services.h"

#include "app/channels/channel_config_services.h"
#include "app/channels/channel_functions_frame.h"
#include "app/channels/channel_summary_frame.h"
#include "app/channels/channel_usage_frames.h"
#include "app/channels/config_tree_services.h"
#include "config/document/device_config_t.h"
#include "config/tree/device_config_tree.h"
#include "device/kvr/rename_channel_in_expressions.h"

#include <memory>

bool GetSourcePathName(const RQVChannelOfKvr* node, std::string& pathName)
{
    if (node == nullptr || node->GetSource() == nullptr)
        return false;
    pathName = node->GetSource()->GetPath();
    return true;
}

namespace {

using KvrDocument = CDeviceConfigT<Dev_WFT>;

class KvrTrees : public IConfigTreeServices {
public:
    CKvrConfigTree* CreateConfigTree(CDeviceConfig& config, int argument) override
    {
        std::unique_ptr<CConfigTreeBase> tree;
        if (!config.CreateConfigTree(tree, argument))
            return nullptr;
        // A tree of another device kind fails the cast and is deleted by the unique_ptr, and the
        // caller gets null. Ownership is released only after the cast succeeds, so the order
        // matters.
        auto* kvr = dynamic_cast<CKvrConfigTree*>(tree.get());
        if (kvr != nullptr)
            tree.release();
        return kvr;
    }
    void DeleteConfigTree(CKvrConfigTree* tree) override { delete tree; }
    CImageWriteHandle GetConfigImage(CKvrConfigTree& tree) override
    {
        CDeviceConfig* config = tree.GetDeviceConfig();
        // A document without image bytes gives an empty handle; WriteImage is not called for it.
        if (config == nullptr || config->GetConstImage() == nullptr || config->GetImageSize() <= 0)
            return {};
        return config->WriteImage();
    }
};

class KvrChannelConfig : public IChannelConfigServices {
public:
    bool IsKvrConfiguration(const CDeviceConfig& config) override
    {
        return dynamic_cast<const KvrDocument*>(&config) != nullptr;
    }
    void GetOutputChannels(CDeviceConfig& config, IdentSet& ids) override
    {
        // Cleared before anything can fail, so the caller never keeps ids from an earlier call.
        ids.clear();
        std::unique_ptr<CConfigTreeBase> base;
        if (!config.CreateConfigTree(base, 0))
            return;
        if (auto* tree = dynamic_cast<CKvrConfigTree*>(base.get())) {
            for (const auto& node : tree->GetChannels()) {
                // Only channels that some system generates count as outputs; one that is merely
                // consumed has a null source and is left out.
                if (node->GetSource() != nullptr)
                    ids.insert(node->GetChannelId());
            }
        }
    }
    void RenameChannelInExpressions(CDeviceConfig& config, const std::string& oldName,
                                    const std::string& newName) override
    {
        // The leading :: selects the free function; the bare name would find this method instead.
        // A document of another kind is left unchanged.
        if (auto* document = dynamic_cast<KvrDocument*>(&config))
            ::RenameChannelInExpressions(document->GetMathExpressions(), oldName, newName);
    }
    CDeviceConfig* GetTreeDeviceConfig(CKvrConfigTree& tree) override { return tree.GetDeviceConfig(); }
    bool IsChannelUsed(CKvrConfigTree& tree, std::int16_t id) override
    {
        const RQVChannelOfKvr* node = tree.FindChannelById(id);
        // An unknown id gives the same answer as a channel that nothing consumes: false.
        return node != nullptr && !node->GetConsumers().empty();
    }
    bool GetChannelSourcePathName(CKvrConfigTree& tree, std::int16_t id, std::string& pathName) override
    {
        return GetSourcePathName(tree.FindChannelById(id), pathName);
    }
};

class KvrFrames : public IChannelUsageFrames {
public:
    std::unique_ptr<IChannelFunctionsFrame> CreateFunctionsFrame(QWidget* parent) override
    {
        return std::make_unique<TChannelFunctionsFrame>(parent);
    }
    std::unique_ptr<IChannelUsageSummaryFrame> CreateSummaryFrame(QWidget* parent) override
    {
        return std::make_unique<TChannelSummaryFrame>(parent);
    }
};

} // namespace

IConfigTreeServices& KvrConfigTreeServices()
{
    // Function-local statics are built on first use and last until program exit, so the address
    // handed to the installer stays valid.
    static KvrTrees services;
    return services;
}

IChannelConfigServices& KvrChannelConfigServices()
{
    static KvrChannelConfig services;
    return services;
}

IChannelUsageFrames& KvrChannelUsageFrames()
{
    static KvrFrames frames;
    return frames;
}

void InstallKvrChannelServices()
{
    SetConfigTreeServices(&KvrConfigTreeServices());
    SetChannelConfigServices(&KvrChannelConfigServices());
    SetChannelUsageFrames(&KvrChannelUsageFrames());
}

// Each setter installs the KVR instance and returns the one it replaced, which the member keeps
// for the destructor.
KvrChannelWindowsScope::KvrChannelWindowsScope()
    : m_trees(SetConfigTreeServices(&KvrConfigTreeServices()))
    , m_config(SetChannelConfigServices(&KvrChannelConfigServices()))
    , m_frames(SetChannelUsageFrames(&KvrChannelUsageFrames()))
{
}

KvrChannelWindowsScope::~KvrChannelWindowsScope()
{
    // Puts back the saved pointers without checking what is installed now, so nested scopes must
    // end in the reverse order of their creation.
    SetChannelUsageFrames(m_frames);
    SetChannelConfigServices(m_config);
    SetConfigTreeServices(m_trees);
}
