#include "service/qcb/usb_hotplug.h"

#include "service/common/debug_trace.h"
#include "service/qcb/ftdi_device_access.h"

#include <libudev.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace USB::Hotplug {

namespace {

std::atomic<MonitorFactory> g_factory {nullptr};

// The PRODUCT property of a USB device's event: vendor/product/release in
// hexadecimal without leading zeros.
bool IsQcbProduct(const char* product)
{
    if (product == nullptr)
        return true;
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "%x/%x/", USB::FTDI::kQcbUsbId >> 16, USB::FTDI::kQcbUsbId & 0xFFFF);
    return std::strncmp(product, prefix, std::strlen(prefix)) == 0;
}

class CUdevMonitor final : public IMonitor {
public:
    ~CUdevMonitor() override
    {
        if (m_monitor)
            udev_monitor_unref(m_monitor);
        if (m_udev)
            udev_unref(m_udev);
    }

    bool Open()
    {
        m_udev = udev_new();
        if (!m_udev)
            return false;
        // The daemon's events, once its rules have given the device its
        // group. Where no daemon runs (a container, a chroot) libudev would
        // hear nothing from it: the kernel's own events then, whose device
        // may not open at once, and the manager tries it again on every pass
        // until it does.
        const bool daemon = ::access("/run/udev/control", F_OK) == 0;
        m_monitor = udev_monitor_new_from_netlink(m_udev, daemon ? "udev" : "kernel");
        return m_monitor && udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "usb", "usb_device") >= 0 &&
               udev_monitor_enable_receiving(m_monitor) >= 0 && udev_monitor_get_fd(m_monitor) >= 0;
    }

    int Descriptor() const override { return udev_monitor_get_fd(m_monitor); }

    bool TakeEvents() override
    {
        bool interface = false;
        errno = 0;
        // The socket does not block: null once it is empty.
        while (udev_device* device = udev_monitor_receive_device(m_monitor)) {
            const char* action = udev_device_get_action(device);
            if (action && (std::strcmp(action, "add") == 0 || std::strcmp(action, "remove") == 0))
                interface = interface || IsQcbProduct(udev_device_get_property_value(device, "PRODUCT"));
            udev_device_unref(device);
        }
        // Events lost to a full socket may have been of an interface.
        return interface || errno == ENOBUFS;
    }

private:
    udev* m_udev = nullptr;
    udev_monitor* m_monitor = nullptr;
};

} // namespace

std::unique_ptr<IMonitor> OpenMonitor()
{
    if (const MonitorFactory factory = g_factory.load())
        return factory();
    auto monitor = std::make_unique<CUdevMonitor>();
    if (!monitor->Open()) {
        qrn::DebugTrace("USB::Hotplug: no udev events; the interfaces are listed on every pass\n");
        return nullptr;
    }
    return monitor;
}

void SetMonitorFactory(MonitorFactory factory)
{
    g_factory.store(factory);
}

} // namespace USB::Hotplug
