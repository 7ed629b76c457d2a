// Comms setup files read from outside bytes, by the serial and the CAN
// reader. A refused file raises a file error; an accepted one gives a
// record that writes a file of the current version which reads back to it,
// and its import keeps a file of the current version byte for byte.
#include "commssetup/comms_setup_services.h"
#include "commssetup/device_comms_filer.h"
#include "fuzz/fuzz_quiet_filers.h"
#include "fuzz/fuzz_support.h"

#include <cstdint>
#include <sstream>
#include <string>

namespace {

template <class Record, class Read, class Write>
void Check(const std::string& bytes, std::size_t fileBytes, bool can, Read read, Write write)
{
    Record record;
    std::istringstream in = kvrfuzz::BinaryInput(bytes);
    if (kvrfuzz::Refuses([&] { read(record, in); }))
        return;
    std::ostringstream out(std::ios::out | std::ios::binary);
    write(record, out);
    KVR_FUZZ_REQUIRE(out.str().size() == fileBytes);
    // The import keeps a file of the current version as it is, and writes
    // an older one as the writer does.
    const std::string imported = ConvertCommsSetupBytes(bytes, can);
    if (bytes.compare(256 + 8, 4, std::string("\x09\0\0\0", 4)) == 0)
        KVR_FUZZ_REQUIRE(imported == bytes.substr(0, fileBytes));
    else
        KVR_FUZZ_REQUIRE(imported == out.str());
    Record again;
    std::istringstream reread = kvrfuzz::BinaryInput(out.str());
    read(again, reread);
    KVR_FUZZ_REQUIRE(again == record);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Older records pass conversion steps that look channels up.
    kvrfuzz::QuietChannelFilers();
    static CDeviceCommsFiler filer(nullptr);
    const std::string bytes = kvrfuzz::Text(data, size);
    Check<RS232_COMMS_SETUP>(
        bytes, 8324, false, [](RS232_COMMS_SETUP& r, std::istream& in) { filer.ReadRs232File(r, in); },
        [](const RS232_COMMS_SETUP& r, std::ostream& out) { filer.WriteRs232File(r, out); });
    Check<CAN_COMMS_SETUP>(
        bytes, 8316, true, [](CAN_COMMS_SETUP& r, std::istream& in) { filer.ReadCanFile(r, in); },
        [](const CAN_COMMS_SETUP& r, std::ostream& out) { filer.WriteCanFile(r, out); });
    return 0;
}
