#include "app/channels/config_tree_services.h"

#include "foundation/missing_wiring.h"

namespace {

class UnwiredConfigTree : public IConfigTreeServices {
public:
    CKvrConfigTree* CreateConfigTree(CDeviceConfig&, int) override { Raise(); }
    // Nothing made here can exist; a tree from elsewhere is not ours to free.
    void DeleteConfigTree(CKvrConfigTree*) override {}
    CImageWriteHandle GetConfigImage(CKvrConfigTree&) override { Raise(); }

private:
    [[noreturn]] static void Raise()
    {
        throw EMissingWiring("SetConfigTreeServices");
    }
};

IConfigTreeServices*& Installed()
{
    static IConfigTreeServices* services = nullptr;
    return services;
}

} // namespace

IConfigTreeServices& GetConfigTreeServices()
{
    static UnwiredConfigTree standIn;
    return Installed() ? *Installed() : standIn;
}

IConfigTreeServices* SetConfigTreeServices(IConfigTreeServices* services)
{
    IConfigTreeServices* previous = Installed();
    Installed() = services;
    return previous;
}

void ConfigTreeDeleter::operator()(CKvrConfigTree* tree) const
{
    if (tree != nullptr && services != nullptr)
        services->DeleteConfigTree(tree);
}

ConfigTreePtr MakeConfigTree(CDeviceConfig& config, int argument)
{
    IConfigTreeServices& services = GetConfigTreeServices();
    // The deleter keeps the address of these services, so they must outlive the tree. A null tree
    // never reaches them.
    return ConfigTreePtr(services.CreateConfigTree(config, argument), ConfigTreeDeleter{&services});
}
