// The fake USB library as the shared objects the service program opens
// (libftdi1.so.2, and libusb-1.0.so.0 as a link to the same file), for the
// end-to-end test and the idle benchmark: one interface whose CAN bus holds
// the simulated logger as device 0E:1234, its area 16 filled with the road's
// pattern. With QRN_FAKE_USB_FRAME_LOG naming a file, each write of the host
// adds one byte to it, so that another process can count the frames.
#include "tests/service/qcb/support/bridge_road.h"
#include "tests/service/qcb/support/fake_usb.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace {

using namespace qrntest::qcb;

CFakeUsb& Usb()
{
    // Made at the first call and never destroyed: the service's reader
    // threads may still be inside the library when the process ends.
    static CFakeUsb* const usb = [] {
        auto* made = new CFakeUsb(CFakeUsb::StateOnly{});
        const auto interface = made->Attach();
        made->With(interface, [](CQcbDevice& side) {
            simlogger::SimCanDevice& added = side.Logger().CanDevice(
                side.Logger().AddCanDevice(AnnouncingCanDevice(road::kDeviceType, road::kSerial)));
            auto& area = added.areas[road::kArea];
            area.resize(std::max(area.size(), road::kAreaBytes));
            for (std::size_t i = 0; i < road::kAreaBytes; ++i)
                area[i] = road::AreaByte(i);
        });
        return made;
    }();
    return *usb;
}

template <class F>
F* Entry(const char* name)
{
    Usb();
    return reinterpret_cast<F*>(FakeUsbEntryPoint(name));
}

} // namespace

#define QRN_FAKE_EXPORT extern "C" __attribute__((visibility("default")))

QRN_FAKE_EXPORT void* ftdi_new()
{
    return Entry<void*()>("ftdi_new")();
}
QRN_FAKE_EXPORT void ftdi_free(void* context)
{
    Entry<void(void*)>("ftdi_free")(context);
}
QRN_FAKE_EXPORT int ftdi_usb_find_all(void* context, void** list, int vendor, int product)
{
    return Entry<int(void*, void**, int, int)>("ftdi_usb_find_all")(context, list, vendor, product);
}
QRN_FAKE_EXPORT void ftdi_list_free(void** list)
{
    Entry<void(void**)>("ftdi_list_free")(list);
}
QRN_FAKE_EXPORT int ftdi_usb_get_strings(void* context, void* device, char* manufacturer, int manufacturerLength,
                                         char* description, int descriptionLength, char* serial, int serialLength)
{
    return Entry<int(void*, void*, char*, int, char*, int, char*, int)>("ftdi_usb_get_strings")(
        context, device, manufacturer, manufacturerLength, description, descriptionLength, serial, serialLength);
}
QRN_FAKE_EXPORT int ftdi_usb_open_dev(void* context, void* device)
{
    return Entry<int(void*, void*)>("ftdi_usb_open_dev")(context, device);
}
QRN_FAKE_EXPORT int ftdi_usb_close(void* context)
{
    return Entry<int(void*)>("ftdi_usb_close")(context);
}
QRN_FAKE_EXPORT int ftdi_usb_purge_buffers(void* context)
{
    return Entry<int(void*)>("ftdi_usb_purge_buffers")(context);
}
QRN_FAKE_EXPORT int ftdi_read_data(void* context, unsigned char* buffer, int length)
{
    return Entry<int(void*, unsigned char*, int)>("ftdi_read_data")(context, buffer, length);
}
QRN_FAKE_EXPORT int ftdi_write_data(void* context, const unsigned char* buffer, int length)
{
    static const int log = [] {
        const char* path = std::getenv("QRN_FAKE_USB_FRAME_LOG");
        return path ? ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600) : -1;
    }();
    if (log >= 0 && ::write(log, "w", 1) != 1)
        std::abort();
    return Entry<int(void*, const unsigned char*, int)>("ftdi_write_data")(context, buffer, length);
}
QRN_FAKE_EXPORT unsigned char libusb_get_bus_number(void* device)
{
    return Entry<unsigned char(void*)>("libusb_get_bus_number")(device);
}
QRN_FAKE_EXPORT int libusb_get_port_numbers(void* device, unsigned char* ports, int length)
{
    return Entry<int(void*, unsigned char*, int)>("libusb_get_port_numbers")(device, ports, length);
}
