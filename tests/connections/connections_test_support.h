#pragma once

// A KVR configuration over a small channel dictionary, for the connections
// editor's tests: the logger alone, peripherals added by hardware type.

#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_filer.h"
#include "channels/dictionary/filer_messages.h"
#include "config/document/device_config_t.h"
#include "device/interface_id.h"
#include "device/kvr/kvr_devices_factory.h"
#include "device/singleton.h"
#include "device/slave_devices_mgr.h"
#include "foundation/string_utils.h"

#include <cstdint>
#include <initializer_list>
#include <string>

namespace conntest {

using KvrDocument = CDeviceConfigT<Dev_WFT>;

inline CHANNEL_LIST_ENTRY Channel(std::int16_t id)
{
    CHANNEL_LIST_ENTRY entry;
    entry.Id = id;
    SetFixedFieldText(entry.Name, CHANNEL_LIST_ENTRY::kNameSize, "Channel " + std::to_string(id));
    entry.CategoryIds[0] = 1;
    return entry;
}

template <class Doc>
class BasicKvrConfig {
public:
    // The dictionary lists the given channels.
    explicit BasicKvrConfig(std::initializer_list<std::int16_t> channels)
    {
        ChannelList& list = *m_defaults.GetChannelList();
        for (std::int16_t id : channels)
            list.AddChannel(Channel(id));
        Document.SetChannelListFiler(new CChannelListFiler(&m_defaults), true);
        Document.GetChannelListFiler()->ResetToParent();
    }

    ISlaveDevicesMgr& Slaves(IQuarnDevice* device = nullptr)
    {
        return *InterfaceOf<ISlaveDevicesMgr>(device ? device : Document.GetRootDevice());
    }
    // A new peripheral of the type under the device (the logger by default).
    IQuarnDevice* Add(std::int16_t type, IQuarnDevice* parent = nullptr)
    {
        IQuarnDevice* owner = parent ? parent : Document.GetRootDevice();
        IQuarnDevice* device = CSingleton<CQuarnDevicesFactory<Dev_WFT>>::Instance()->CreateSlaveDevice(type, owner);
        Slaves(owner).AddSlave(device);
        device->SetConfig(&Document);
        return device;
    }

private:
    struct QuietFilers {
        QuietFilers() { SetFilerQuietMode([] { return true; }, [](const QString&) {}); }
    } m_quiet;
    CChannelListFiler m_defaults {nullptr};

public:
    Doc Document;
};

using KvrConfig = BasicKvrConfig<KvrDocument>;

} // namespace conntest
