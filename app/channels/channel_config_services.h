#pragma once

#include "app/channels/kvr_config_tree.h"
#include "channels/references/ident_set.h"

#include <cstdint>
#include <string>

class CDeviceConfig;

// What the channel windows use of the KVR configuration document and of a
// configuration tree beyond CDeviceConfig itself. The program installs the KVR
// services at start; tests install fakes. Without either, they raise Exception.
class IChannelConfigServices {
public:
    virtual ~IChannelConfigServices() = default;

    // Whether the document is the KVR configuration type, the only one that
    // gives the channel windows a channel list filer and a configuration tree.
    virtual bool IsKvrConfiguration(const CDeviceConfig& config) = 0;
    // CDeviceConfigHelper::GetOutputChannels: empties the set, then fills it
    // with the channels the configuration generates.
    virtual void GetOutputChannels(CDeviceConfig& config, IdentSet& ids) = 0;
    // Renames the channel inside the KVR configuration's maths expressions.
    virtual void RenameChannelInExpressions(CDeviceConfig& config, const std::string& oldName,
                                            const std::string& newName) = 0;

    // CKvrConfigTree::GetDeviceConfig: the document the tree was made over (not owned).
    virtual CDeviceConfig* GetTreeDeviceConfig(CKvrConfigTree& tree) = 0;
    // Whether CKvrConfigTree::FindChannelById finds a node whose set of
    // dependent functions (the systems using the channel) is not empty.
    virtual bool IsChannelUsed(CKvrConfigTree& tree, std::int16_t id) = 0;
    // RQVChannel::GetSourcePathName of the channel's node: false, leaving the
    // text alone, when the tree has no node or no system generates it.
    virtual bool GetChannelSourcePathName(CKvrConfigTree& tree, std::int16_t id,
                                          std::string& pathName) = 0;
};

// The services in use: the installed ones, else ones raising EMissingWiring.
IChannelConfigServices& GetChannelConfigServices();
// Installs services (not owned; null: none) and returns the previous ones.
IChannelConfigServices* SetChannelConfigServices(IChannelConfigServices* services);
