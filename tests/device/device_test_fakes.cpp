/*
 * Runs a device body through memory and back with the fake pin classes in place. SaveAndLoadBody
 * writes the record header and the body by hand, reads the header again and loads the rest into a
 * second device. CurrentArchive and the object registry are global, so they are set up for each
 * half and emptied after it.
 */
#include "device_test_fakes.h"

#include "device/pins_factory.h"

#include <gtest/gtest.h>

namespace devicetest {

void InstallFakeFactories()
{
    CPinsFactory* factory = CSingleton<CPinsFactory>::Instance();
    // The three pins are registered together, so one lookup tells whether an earlier call has done
    // it.
    if (!factory->Find("CFakeInputPin")) {
        factory->Register(new CFakeInputPin());
        factory->Register(new CFakeOutputPin());
        factory->Register(new CFakeOddPin());
    }
    SetCalibrationMaker(&MakeFakeCalibration);
}

std::string SaveAndLoadBody(IQuarnDevice& source, IQuarnDevice& target, int version)
{
    InstallFakeFactories();
    std::stringstream stream(std::ios::in | std::ios::out | std::ios::binary);
    PersistentRegistry().Clear();
    {
        qrn::CArchiveImpl<std::string> out(&stream, nullptr);
        CurrentArchive = &out;
        // The record header as a pointer write gives it, with the chosen version.
        qrn::CPersistent<std::string>& persistent = source;
        WriteStreamString(stream, persistent.GetId());
        WriteStreamString(stream, persistent.GetClassName());
        WriteStreamInt(stream, version);
        PersistentRegistry().Append(&persistent);
        persistent.Save(stream, version);
        CurrentArchive = nullptr;
    }
    // Forgets source, so that its id can lead to target during the load.
    PersistentRegistry().Clear();
    const std::string bytes = stream.str();

    std::string id;
    std::string className;
    std::int32_t readVersion = 0;
    ReadStreamString(stream, id);
    ReadStreamString(stream, className);
    ReadStreamInt(stream, readVersion);
    EXPECT_EQ(className, target.GetClassName());
    qrn::CPersistent<std::string>& loaded = target;
    // Registered under the stored id, so the pins' device records find it.
    PersistentRegistry().Append(&loaded);
    loaded.SetId(id);
    qrn::CArchiveImpl<std::string> in(nullptr, &stream);
    CurrentArchive = &in;
    try {
        loaded.Load(stream, readVersion);
    } catch (...) {
        // The archive is a local object, so the global pointer must not outlive it.
        CurrentArchive = nullptr;
        PersistentRegistry().Clear();
        throw;
    }
    CurrentArchive = nullptr;
    PersistentRegistry().Clear();
    return bytes;
}

} // namespace devicetest
