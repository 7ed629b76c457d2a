#pragma once

#include "app/channels/kvr_config_tree.h"

#include <string>

class IChannelConfigServices;
class IChannelUsageFrames;
class IConfigTreeServices;

// The path name of the system that generates the channel; false, leaving the
// text alone, when no system does.
bool GetSourcePathName(const RQVChannelOfKvr* node, std::string& pathName);

// The KVR document, its configuration tree and the channel usage frames as
// the channel windows and the shell's dialogs use them. The program installs
// them at start; tests install the services with KvrChannelWindowsScope.
IConfigTreeServices& KvrConfigTreeServices();
IChannelConfigServices& KvrChannelConfigServices();
IChannelUsageFrames& KvrChannelUsageFrames();
void InstallKvrChannelServices();

// Installs the KVR services while it lives and brings back the previous ones.
class KvrChannelWindowsScope {
public:
    KvrChannelWindowsScope();
    ~KvrChannelWindowsScope();
    KvrChannelWindowsScope(const KvrChannelWindowsScope&) = delete;
    KvrChannelWindowsScope& operator=(const KvrChannelWindowsScope&) = delete;

private:
    IConfigTreeServices* m_trees;
    IChannelConfigServices* m_config;
    IChannelUsageFrames* m_frames;
};
