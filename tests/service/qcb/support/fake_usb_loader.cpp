// The fake USB library installed as the access layer's loader, in process.
#include "tests/service/qcb/support/fake_usb.h"

#include "service/qcb/ftdi_device_access.h"

namespace qrntest::qcb {

namespace {

// Module handles are the library names.
const std::set<std::string> g_names{USB::FTDI::kFtdiLibrary, USB::FTDI::kUsbLibrary};

void* LoaderOpen(const char* name)
{
    CFakeUsb& usb = CFakeUsb::Current();
    if (usb.missingLibraries.count(name) || !g_names.count(name))
        return nullptr;
    ++usb.libraryOpens[name];
    return const_cast<std::string*>(&*g_names.find(name));
}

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

void Uninstall()
{
    USB::FTDI::Unload();
    USB::FTDI::SetLibraryLoader(nullptr);
}

} // namespace

CFakeUsb::CFakeUsb() : CFakeUsb(StateOnly{})
{
    USB::FTDI::SetLibraryLoader(&kLoader);
    m_uninstall = &Uninstall;
}

} // namespace qrntest::qcb
