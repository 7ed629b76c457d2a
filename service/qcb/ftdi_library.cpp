#include "service/qcb/ftdi_device_access.h"
#include "service/qcb/ftdi_library.h"

#include <dlfcn.h>

namespace USB::FTDI {
namespace detail {
namespace {

void* SystemOpen(const char* name)
{
    return ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
}
void* SystemSymbol(void* module, const char* name)
{
    return ::dlsym(module, name);
}
int SystemClose(void* module)
{
    return ::dlclose(module);
}
const LibraryLoader kSystemLoader{&SystemOpen, &SystemSymbol, &SystemClose};

const LibraryLoader* g_loader = &kSystemLoader;
void* g_ftdi = nullptr;
void* g_usb = nullptr;
Library g_library;

template <class F>
bool BindOne(void* module, F& to, const char* name)
{
    to = reinterpret_cast<F>(g_loader->symbol(module, name));
    return to != nullptr;
}

bool BindAll()
{
    Library& l = g_library;
    return BindOne(g_ftdi, l.ftdi_new, "ftdi_new") && BindOne(g_ftdi, l.ftdi_free, "ftdi_free")
           && BindOne(g_ftdi, l.ftdi_usb_find_all, "ftdi_usb_find_all")
           && BindOne(g_ftdi, l.ftdi_list_free, "ftdi_list_free")
           && BindOne(g_ftdi, l.ftdi_usb_get_strings, "ftdi_usb_get_strings")
           && BindOne(g_ftdi, l.ftdi_usb_open_dev, "ftdi_usb_open_dev")
           && BindOne(g_ftdi, l.ftdi_usb_close, "ftdi_usb_close")
           && BindOne(g_ftdi, l.ftdi_usb_purge_buffers, "ftdi_usb_purge_buffers")
           && BindOne(g_ftdi, l.ftdi_read_data, "ftdi_read_data")
           && BindOne(g_ftdi, l.ftdi_write_data, "ftdi_write_data")
           && BindOne(g_usb, l.libusb_get_bus_number, "libusb_get_bus_number")
           && BindOne(g_usb, l.libusb_get_port_numbers, "libusb_get_port_numbers");
}

void FreeModules()
{
    if (g_usb)
        g_loader->close(g_usb);
    if (g_ftdi)
        g_loader->close(g_ftdi);
    g_usb = nullptr;
    g_ftdi = nullptr;
    g_library = Library{};
}

} // namespace

const Library& Bound()
{
    return g_library;
}

} // namespace detail

using namespace detail;

bool Load()
{
    if (g_ftdi)
        return true;
    g_ftdi = g_loader->open(kFtdiLibrary);
    if (!g_ftdi)
        return false;
    g_usb = g_loader->open(kUsbLibrary);
    if (!g_usb || !BindAll()) {
        FreeModules();
        return false;
    }
    return true;
}

bool Unload()
{
    if (!g_ftdi)
        return false;
    const bool freed = g_loader->close(g_ftdi) == 0;
    g_ftdi = nullptr;
    if (g_usb)
        g_loader->close(g_usb);
    g_usb = nullptr;
    g_library = Library{};
    return freed;
}

void SetLibraryLoader(const LibraryLoader* loader)
{
    g_loader = loader ? loader : &kSystemLoader;
}

} // namespace USB::FTDI
