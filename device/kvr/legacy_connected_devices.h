#pragma once

#include <istream>

class IPinsManager;
class IQuarnDevice;
class ISpeedCalibration;

// What the reader of the older KVR device format needs of the configuration
// it reads into: the root device (the KVR main unit, parent of every device
// read) and the helper's update of the tree's input pins from the channel
// tables of the image, run after a version-101 header.
class ILegacyDeviceTarget {
public:
    virtual IQuarnDevice* GetRootDevice() = 0;
    virtual void UpdateInputPinsFromImage() = 0;

protected:
    ~ILegacyDeviceTarget() = default;
};

// Reads one "GEXWFT" block and the device groups it announces: sets the
// root's six bus base ids, then rebuilds each connected device as a slave of
// the root with its stored settings, input pins and speed inputs. False for a
// block of another tag or version, or at the first group that cannot be read
// (its device is destroyed; earlier devices and the bus base ids stay). A
// short read, or a count the rest of the stream cannot hold, raises
// EFileFormat.
bool ReadLegacyConnectedDevices(ILegacyDeviceTarget& configuration, std::istream& stream);

// Reads one device group ("GEXCONN" and its "GEXDPIN" and "GEXSPDIN" blocks)
// and adds the device to the root's slaves when the whole group was read.
bool ReadLegacyConnectedDevice(ILegacyDeviceTarget& configuration, std::istream& stream);

// The speed calibration of the first input pin, in list order, whose
// calibration offers one and reports this speed input index; null when none.
ISpeedCalibration* FindSpeedCalibrationByIndex(IPinsManager* pins, int speedIndex);
