#pragma once

#include "app/channels/kvr_config_tree.h"
#include "channels/references/image_write_handle.h"

#include <cstdint>
#include <memory>
#include <span>

// The configuration document and its configuration tree, as the shell's
// dialogs reach them. The program installs the KVR services at start; tests
// install fakes. Without either, the services raise Exception.
class CDeviceConfig;

class IConfigTreeServices {
public:
    virtual ~IConfigTreeServices() = default;
    // CDeviceConfig::CreateConfigTree: a new tree over the document, owned by the caller.
    virtual CKvrConfigTree* CreateConfigTree(CDeviceConfig& config, int argument) = 0;
    // Deletes a tree made by CreateConfigTree (its virtual destructor).
    virtual void DeleteConfigTree(CKvrConfigTree* tree) = 0;
    // The binary configuration image of the document the tree was made from,
    // owned by that document and held for writing while the handle lives;
    // empty when it has none.
    virtual CImageWriteHandle GetConfigImage(CKvrConfigTree& tree) = 0;
};

// The services in use: the installed ones, else ones raising EMissingWiring.
IConfigTreeServices& GetConfigTreeServices();
// Installs services (not owned; null: none) and returns the previous ones.
IConfigTreeServices* SetConfigTreeServices(IConfigTreeServices* services);

// Deletes a tree through the services that made it.
struct ConfigTreeDeleter {
    IConfigTreeServices* services = nullptr;
    void operator()(CKvrConfigTree* tree) const;
};
using ConfigTreePtr = std::unique_ptr<CKvrConfigTree, ConfigTreeDeleter>;

// A tree over the document, owned by the caller.
ConfigTreePtr MakeConfigTree(CDeviceConfig& config, int argument);
