#pragma once

#include "device/device_pin.h"
#include "device/quarn_device.h"
#include "foundation/device_tree_archive.h"
#include "foundation/object_archive.h"

#include <istream>
#include <ostream>
#include <string>
#include <vector>

// Device trees in archives: the whole-tree loader and saver over devices,
// and the pointer and list records of devices and pins. A pointer record is
// the id ("NULL_PTR" for null), the class name, the int32 version and, the
// first time the id is written, the body.

// Reads a device tree and holds its root; the root is destroyed with it.
using CGexnetArchiveLoader = CGexnetArchiveLoaderT<IQuarnDevice>;
// Writes a device tree.
using CGexnetArchiveSaver = CGexnetArchiveSaverT<IQuarnDevice>;

// One pointer record from the archive's input stream: null for "NULL_PTR" or
// when the archive has no input stream, the object already loaded under the
// id, or a new object made by class name and loaded from its body (the
// caller owns it). A record that cannot be loaded raises: an unknown class
// name or a failing body gives CSerializationException "Couldn't Load object
// " plus the id, a short read EFileFormat; nothing made for the record is
// left behind.
IQuarnDevice* ReadDevicePointer(qrn::CArchive<std::string>* archive);
IDevicePin* ReadPinPointer(qrn::CArchive<std::string>* archive);

// The live object with the id, when it is a device (a pin); else null.
IQuarnDevice* FindLoadedDevice(qrn::CArchive<std::string>* archive, const std::string& id);
IDevicePin* FindLoadedPin(qrn::CArchive<std::string>* archive, const std::string& id);

// Pin list and slave list: int32 count, then the pointer records, through the
// current archive. Reading empties the vector first (without destroying what
// it held) and appends the objects read, which the caller then owns; a list
// that fails part way destroys what it had read and raises.
std::ostream& operator<<(std::ostream& stream, const std::vector<IDevicePin*>& pins);
std::istream& operator>>(std::istream& stream, std::vector<IDevicePin*>& pins);
std::ostream& operator<<(std::ostream& stream, const std::vector<IQuarnDevice*>& slaves);
std::istream& operator>>(std::istream& stream, std::vector<IQuarnDevice*>& slaves);

// Bus base-id list: int32 count, then each id as an unsigned 16-bit value, on
// the stream passed. A count of 0 or less reads nothing.
std::ostream& operator<<(std::ostream& stream, const std::vector<short>& ids);
std::istream& operator>>(std::istream& stream, std::vector<unsigned short>& ids);
