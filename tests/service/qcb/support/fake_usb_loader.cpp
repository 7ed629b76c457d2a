// The fake USB library installed as the access layer's loader, in process.
#include "tests/service/qcb/support/fake_usb.h"

#include "service/qcb/ftdi_device_access.h"
#include "service/qcb/usb_hotplug.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace qrntest::qcb {

namespace {

// Module handles are the library names.
const std::set<std::string> g_names{USB::FTDI::kFtdiLibrary, USB::FTDI::kUsbLibrary};

// The handle is the address of the name inside g_names, which stays put because the set is never
// changed; LoaderClose turns it back into a string to count by. Refused opens are not counted.
void* LoaderOpen(const char* name)
{
    CFakeUsb& usb = CFakeUsb::Current();
    if (usb.missingLibraries.count(name) || !g_names.count(name))
        return nullptr;
    ++usb.libraryOpens[name];
    return const_cast<std::string*>(&*g_names.find(name));
}

// The module is ignored, as the symbols of both libraries come from one table.
void* LoaderSymbol(void*, const char* name)
{
    if (CFakeUsb::Current().missingSymbol == name)
        return nullptr;
    return FakeUsbEntryPoint(name);
}

int LoaderClose(void* module)
{
    ++CFakeUsb::Current().libraryCloses[*static_cast<std::string*>(module)];
    return 0;
}

const USB::FTDI::LibraryLoader kLoader{&LoaderOpen, &LoaderSymbol, &LoaderClose};

// udev's monitor as the fake bus tells it: an event for every device
// plugged in, unplugged or taken away.
class CFakeMonitor final : public USB::Hotplug::IMonitor {
public:
    // Non-blocking, so that TakeEvents returns false instead of hanging when nothing is pending.
    CFakeMonitor() : m_event(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
        std::lock_guard hold(Lock());
        Live().push_back(this);
    }
    ~CFakeMonitor() override
    {
        {
            std::lock_guard hold(Lock());
            // Leaves the list under the lock before the descriptor is closed, so Tell cannot write
            // to a closed one.
            Live().erase(std::remove(Live().begin(), Live().end(), this), Live().end());
        }
        ::close(m_event);
    }

    int Descriptor() const override { return m_event; }
    bool TakeEvents() override
    {
        // Reading an eventfd returns the sum of the writes and resets it: three announcements
        // before one call yield a count of 3 and a single true, then false.
        std::uint64_t count = 0;
        return ::read(m_event, &count, sizeof count) == sizeof count && count > 0;
    }

    static void Tell()
    {
        const std::uint64_t one = 1;
        std::lock_guard hold(Lock());
        for (CFakeMonitor* monitor : Live()) {
            if (::write(monitor->m_event, &one, sizeof one) != sizeof one)
                std::abort();
        }
    }

private:
    static std::mutex& Lock()
    {
        static std::mutex lock;
        return lock;
    }
    static std::vector<CFakeMonitor*>& Live()
    {
        static std::vector<CFakeMonitor*> live;
        return live;
    }

    const int m_event;
};

std::unique_ptr<USB::Hotplug::IMonitor> MakeMonitor()
{
    return std::make_unique<CFakeMonitor>();
}

void Uninstall()
{
    // Unloading comes first, while this loader is still the one installed.
    USB::FTDI::Unload();
    USB::FTDI::SetLibraryLoader(nullptr);
    USB::Hotplug::SetMonitorFactory(nullptr);
}

} // namespace

// Delegating sets the current object before the loader and the monitor factory, which depend on
// it, are installed.
CFakeUsb::CFakeUsb() : CFakeUsb(StateOnly{})
{
    USB::FTDI::SetLibraryLoader(&kLoader);
    USB::Hotplug::SetMonitorFactory(&MakeMonitor);
    m_uninstall = &Uninstall;
    m_announce = &CFakeMonitor::Tell;
}

} // namespace qrntest::qcb
