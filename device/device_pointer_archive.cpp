#include "device/device_pointer_archive.h"

#include "foundation/pointer_record.h"
#include "foundation/stream_io.h"

namespace {

template <class T>
std::ostream& WritePointerList(std::ostream& stream, const std::vector<T*>& objects)
{
    WriteStreamInt(stream, static_cast<std::int32_t>(objects.size()));
    SavePointers<T>(CurrentArchive, objects);
    return stream;
}

template <class T>
std::istream& ReadPointerList(std::istream& stream, std::vector<T*>& objects)
{
    objects.clear();
    std::int32_t count = 0;
    ReadStreamInt(stream, count);
    if (count <= 0)
        return stream;
    CheckRecordCount(stream, count);
    std::vector<T*> read;
    try {
        for (std::int32_t i = 0; i < count; ++i) {
            if (T* object = LoadOwnedPointer<T>(CurrentArchive))
                read.push_back(object);
        }
    } catch (...) {
        for (T* object : read)
            object->Destroy();
        throw;
    }
    objects = std::move(read);
    return stream;
}

} // namespace

IQuarnDevice* ReadDevicePointer(qrn::CArchive<std::string>* archive)
{
    return LoadPointer<IQuarnDevice>(archive);
}

IDevicePin* ReadPinPointer(qrn::CArchive<std::string>* archive)
{
    return LoadPointer<IDevicePin>(archive);
}

IQuarnDevice* FindLoadedDevice(qrn::CArchive<std::string>* archive, const std::string& id)
{
    return FindLoaded<IQuarnDevice>(archive, id);
}

IDevicePin* FindLoadedPin(qrn::CArchive<std::string>* archive, const std::string& id)
{
    return FindLoaded<IDevicePin>(archive, id);
}

std::ostream& operator<<(std::ostream& stream, const std::vector<IDevicePin*>& pins)
{
    return WritePointerList(stream, pins);
}

std::istream& operator>>(std::istream& stream, std::vector<IDevicePin*>& pins)
{
    return ReadPointerList(stream, pins);
}

std::ostream& operator<<(std::ostream& stream, const std::vector<IQuarnDevice*>& slaves)
{
    return WritePointerList(stream, slaves);
}

std::istream& operator>>(std::istream& stream, std::vector<IQuarnDevice*>& slaves)
{
    return ReadPointerList(stream, slaves);
}

std::ostream& operator<<(std::ostream& stream, const std::vector<short>& ids)
{
    WriteStreamInt(stream, static_cast<std::int32_t>(ids.size()));
    for (short id : ids)
        WriteStreamUShort(stream, static_cast<std::uint16_t>(id));
    return stream;
}

std::istream& operator>>(std::istream& stream, std::vector<unsigned short>& ids)
{
    ids.clear();
    std::int32_t count = 0;
    ReadStreamInt(stream, count);
    // Grown value by value: a hostile count fails at the stream's end, not
    // with a huge allocation up front.
    for (std::int32_t i = 0; i < count; ++i) {
        std::uint16_t value = 0;
        ReadStreamUShort(stream, value);
        ids.push_back(value);
    }
    return stream;
}
