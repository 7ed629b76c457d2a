#pragma once

#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_entry.h"
#include "channels/dictionary/channel_list_filer.h"
#include "channels/dictionary/filer_messages.h"
#include "channels/references/image_sections.h"
#include "config/checks/helper_layout.h"
#include "config/document/config_image.h"
#include "config/document/device_config_helper_t.h"
#include "config/document/device_config_t.h"
#include "config/tree/device_config_tree.h"
#include "device/device_pin.h"
#include "device/interface_id.h"
#include "device/pins_manager.h"
#include "device/kvr/kvr_devices_factory.h"
#include "device/slave_devices_mgr.h"
#include "device/singleton.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace checks_test {

using Tree = CDeviceConfigTree<Dev_WFT>;
using System = RQVSystem<Dev_WFT>;

// Adds hand-made systems to the Functions group of the trees the document
// makes, so a case says exactly which channels are generated and read.
class CHookTree : public Tree {
public:
    using Hook = std::function<void(Tree&, System*)>;

    CHookTree(CDeviceConfigT<Dev_WFT>* document, Hook hook) : Tree(document, 0), m_hook(std::move(hook)) {}

    void BuildFunctionSystems(System* functions) override
    {
        Tree::BuildFunctionSystems(functions);
        m_hook(*this, functions);
    }

private:
    Hook m_hook;
};

inline void QuietChannelFilers()
{
    SetFilerQuietMode([] { return true; }, [](const QString&) {});
}

// The process-wide channel dictionary a document's filer sits on is built
// on first use; without a master file it would ask for one, so it is told
// not to before the document is made.
struct CQuietFilersFirst {
    CQuietFilersFirst() { QuietChannelFilers(); }
};

// A KVR document over an image of zeros with its own small dictionary.
class CChecksDocument : private CQuietFilersFirst, public CDeviceConfigT<Dev_WFT> {
public:
    CChecksDocument()
    {
        SetChannelListFiler(new CChannelListFiler(nullptr), true);
        WriteImage().Fill(0, static_cast<std::size_t>(GetImageSize()), 0);
    }

    void AddChannel(std::int16_t id, const std::string& name, std::int16_t dataType = 22, std::int16_t units = 0,
                    std::int16_t decimalExponent = 0)
    {
        CHANNEL_LIST_ENTRY entry;
        entry.Id = id;
        SetFixedFieldText(entry.Name, CHANNEL_LIST_ENTRY::kNameSize, name);
        entry.DataType = dataType;
        entry.Units = units;
        entry.DecimalExponent = decimalExponent;
        GetChannelList()->AddChannel(entry);
    }

    void Set(std::int32_t offset, std::int16_t value) { WriteImage().SetWord(offset, value); }
    std::int16_t Get(std::int32_t offset) { return ReadImageInt16(GetImage(), offset); }
    // The bytes of a handle ended at once: the next lookup compares the
    // image, as after a write of the program's own.
    std::uint8_t* Logging()
    {
        std::uint8_t* bytes = nullptr;
        WriteImage().Edit([&](std::span<std::uint8_t> image) { bytes = image.data() + image_sections::kLogging; });
        return bytes;
    }

    // A normal (or second list) logging entry of the channel at a rate code.
    void LogChannel(std::int32_t index, std::int16_t id, std::int16_t rateCode, bool second = false)
    {
        using namespace helper_layout;
        const std::int32_t entry = image_sections::kLogging + (second ? kSecondEntriesOffset : kNormalEntriesOffset)
            + index * kLogEntryBytes;
        Set(entry + kEntryChannelOffset, id);
        Set(entry + kEntryRateOffset, rateCode);
        const std::int32_t count = image_sections::kLogging + (second ? kSecondCountOffset : kNormalCountOffset);
        if (Get(count) <= index)
            Set(count, static_cast<std::int16_t>(index + 1));
    }

    // A new slave of the hardware type on the root; null when it cannot be made.
    IQuarnDevice* AddSlave(std::int16_t hardwareType)
    {
        IQuarnDevice* slave =
            CSingleton<CQuarnDevicesFactory<Dev_WFT>>::Instance()->CreateSlaveDevice(hardwareType, GetRootDevice());
        if (slave != nullptr)
            InterfaceOf<ISlaveDevicesMgr>(GetRootDevice())->AddSlave(slave);
        return slave;
    }

    // The input pins of the root and of its slaves, in visiting order.
    std::vector<IInputPin*> InputPins()
    {
        std::vector<IInputPin*> all;
        auto add = [&all](IQuarnDevice* device) {
            std::vector<IInputPin*> pins;
            if (auto* manager = InterfaceOf<IPinsManager>(device); manager != nullptr && manager->GetInputPins(pins))
                all.insert(all.end(), pins.begin(), pins.end());
        };
        add(GetRootDevice());
        for (IQuarnDevice* slave : InterfaceOf<ISlaveDevicesMgr>(GetRootDevice())->GetSlaves())
            add(slave);
        return all;
    }

    CDeviceConfigHelperT<Dev_WFT>& Helper() { return *GetHelperT(); }

    CHookTree::Hook TreeHook;

    bool CreateConfigTree(std::unique_ptr<CConfigTreeBase>& tree, std::int32_t value) override
    {
        if (!TreeHook)
            return CDeviceConfigT<Dev_WFT>::CreateConfigTree(tree, value);
        tree = std::make_unique<CHookTree>(this, TreeHook);
        return true;
    }
};

} // namespace checks_test
