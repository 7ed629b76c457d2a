#pragma once

// The entry points of libftdi1 and libusb-1.0 the access layer calls, with
// prototypes of our own; bound by Load.
namespace USB::FTDI::detail {

struct libusb_device;
struct ftdi_device_list {
    ftdi_device_list* next;
    libusb_device* dev;
};
// The leading fields of the library's context, which have kept their place
// in every release: the USB context and handle, then the bulk time-outs in ms.
struct ftdi_context {
    void* usb_ctx;
    void* usb_dev;
    int usb_read_timeout;
    int usb_write_timeout;
};

struct Library {
    ftdi_context* (*ftdi_new)() = nullptr;
    void (*ftdi_free)(ftdi_context*) = nullptr;
    int (*ftdi_usb_find_all)(ftdi_context*, ftdi_device_list**, int vendor, int product) = nullptr;
    void (*ftdi_list_free)(ftdi_device_list**) = nullptr;
    int (*ftdi_usb_get_strings)(ftdi_context*, libusb_device*, char* manufacturer, int, char* description, int,
                                char* serial, int) = nullptr;
    int (*ftdi_usb_open_dev)(ftdi_context*, libusb_device*) = nullptr;
    int (*ftdi_usb_close)(ftdi_context*) = nullptr;
    int (*ftdi_usb_purge_buffers)(ftdi_context*) = nullptr;
    int (*ftdi_read_data)(ftdi_context*, unsigned char*, int) = nullptr;
    int (*ftdi_write_data)(ftdi_context*, const unsigned char*, int) = nullptr;
    unsigned char (*libusb_get_bus_number)(libusb_device*) = nullptr;
    int (*libusb_get_port_numbers)(libusb_device*, unsigned char*, int) = nullptr;
};

// Bound while loaded.
const Library& Bound();

} // namespace USB::FTDI::detail
