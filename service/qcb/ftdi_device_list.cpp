#include "service/qcb/ftdi_device_access.h"
#include "service/qcb/ftdi_handle.h"
#include "service/qcb/ftdi_library.h"

#include <vector>

namespace USB::FTDI {

namespace {

using detail::Bound;
using detail::ftdi_context;
using detail::ftdi_device_list;
using detail::libusb_device;

constexpr int kVendor = int(kQcbUsbId >> 16);
constexpr int kProduct = int(kQcbUsbId & 0xFFFF);
// The library's own status when it cannot list.
constexpr std::int32_t kListingFailed = -4;

std::vector<DeviceListEntry> g_devices; // the listing thread's

std::uint32_t LocationOf(libusb_device* device)
{
    std::uint32_t location = std::uint32_t(Bound().libusb_get_bus_number(device)) << 24;
    unsigned char ports[7] = {};
    const int count = Bound().libusb_get_port_numbers(device, ports, int(sizeof ports));
    for (int i = 0; i < 3 && i < count; ++i)
        location |= std::uint32_t(ports[i]) << (16 - 8 * i);
    return location;
}

// Calls the use with a fresh context and the attached QCB interfaces; false
// when the library could not list them.
template <class Use>
bool WithInterfaces(Use&& use)
{
    ftdi_context* context = Bound().ftdi_new();
    if (!context)
        return false;
    ftdi_device_list* list = nullptr;
    const int count = Bound().ftdi_usb_find_all(context, &list, kVendor, kProduct);
    if (count >= 0)
        use(context, list);
    if (list)
        Bound().ftdi_list_free(&list);
    Bound().ftdi_free(context);
    return count >= 0;
}

} // namespace

std::int32_t RefreshDeviceList()
{
    if (!Bound().ftdi_new)
        return kListingFailed;
    std::vector<DeviceListEntry> found;
    const bool listed = WithInterfaces([&](ftdi_context* context, ftdi_device_list* list) {
        for (ftdi_device_list* at = list; at; at = at->next) {
            DeviceListEntry entry;
            entry.locationId = LocationOf(at->dev);
            entry.usbId = kQcbUsbId;
            entry.opened = IsOpenHere(entry.locationId);
            char description[128] = {};
            if (Bound().ftdi_usb_get_strings(context, at->dev, nullptr, 0, description, int(sizeof description),
                                             nullptr, 0)
                >= 0)
                entry.description = description;
            found.push_back(std::move(entry));
        }
    });
    if (!listed)
        return kListingFailed;
    g_devices = std::move(found);
    return 0;
}

std::int32_t GetDeviceCount()
{
    return std::int32_t(g_devices.size());
}

std::int32_t GetDeviceInfo(std::uint32_t index, DeviceListEntry& entry)
{
    if (index >= g_devices.size())
        return kInvalidParameter;
    entry = g_devices[index];
    return 0;
}

IHandle* Open(std::uint32_t locationId)
{
    if (!Bound().ftdi_new)
        return nullptr;
    ftdi_context* context = Bound().ftdi_new();
    if (!context)
        return nullptr;
    bool opened = false;
    ftdi_device_list* list = nullptr;
    const int count = Bound().ftdi_usb_find_all(context, &list, kVendor, kProduct);
    for (ftdi_device_list* at = count > 0 ? list : nullptr; at && !opened; at = at->next) {
        // A claim another program holds is refused here.
        if (LocationOf(at->dev) == locationId)
            opened = Bound().ftdi_usb_open_dev(context, at->dev) >= 0;
    }
    if (list)
        Bound().ftdi_list_free(&list);
    if (!opened) {
        Bound().ftdi_free(context);
        return nullptr;
    }
    return new CHandle(locationId, context);
}

} // namespace USB::FTDI
