// Tries the program's device communications against a simulated logger,
// without hardware: reads the logger's identity and state over the pipe,
// then writes, verifies and erases a block of its configuration area.
//   kvr_simlogger_try [--serial N] [--config-version 170|179] [--loader] [--halt REASON]
#include "comms/commsexception.h"
#include "comms/gateway_to_local_comms_protocol.h"
#include "comms/memory_areas.h"
#include "tests/simlogger/sim_logger.h"
#include "tests/simlogger/sim_pipe_driver.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::uint32_t ReadLong(CommsProtocol& comms, int area)
{
    std::uint16_t words[2] = {};
    comms.ReadSwapped(reinterpret_cast<std::uint8_t*>(words), 4, area, 0);
    return (std::uint32_t(words[0]) << 16) | words[1];
}

std::uint16_t ReadWord(CommsProtocol& comms, int area, std::uint32_t offset)
{
    std::uint16_t word = 0;
    comms.ReadSwapped(reinterpret_cast<std::uint8_t*>(&word), 2, area, offset);
    return word;
}

} // namespace

int main(int argc, char** argv)
{
    simlogger::SimLoggerOptions options;
    bool loader = false;
    int halt = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : "0";
        if (arg == "--serial") {
            options.serial = static_cast<std::uint32_t>(std::strtoul(value, nullptr, 10));
            ++i;
        } else if (arg == "--config-version") {
            options.configVersion = static_cast<std::uint16_t>(std::strtoul(value, nullptr, 10));
            ++i;
        } else if (arg == "--halt") {
            halt = std::atoi(value);
            ++i;
        } else if (arg == "--loader") {
            loader = true;
        } else {
            std::fprintf(stderr, "usage: %s [--serial N] [--config-version 170|179] [--loader] [--halt REASON]\n",
                         argv[0]);
            return 2;
        }
    }
    simlogger::SimLogger logger(options);
    logger.SetInLoader(loader);
    if (halt)
        logger.ScriptHalt(halt, 0x1234);
    CGatewayToLocalCommsProtocol comms(new simlogger::SimPipeDriver(logger), 3);
    comms.SetPause([&logger](int ms) { logger.AdvanceTime(ms); });
    comms.SetFlags(GW_TRAIT_TRUST_READ_RESPONSE_LEN);
    try {
        char text[kIdentificationSize] = {};
        comms.Read(reinterpret_cast<std::uint8_t*>(text), kIdentificationSize, MemoryArea::Identification, 0);
        text[kIdentificationSize - 1] = 0;
        std::printf("%s\n", comms.GetDescription().c_str());
        std::printf("identification: %s\n", text);
        std::printf("device id: 0x%08X\n", ReadLong(comms, MemoryArea::DeviceId));
        std::printf("serial value: %u\n", ReadLong(comms, MemoryArea::SerialNumber));
        std::printf("configuration version: %u\n", ReadWord(comms, MemoryArea::ConfigVersion, 0));
        const int reason = ReadWord(comms, MemoryArea::Control, ControlWord::HaltReason);
        std::printf("halt reason: %s\n", reason ? HaltReasonName(reason).c_str() : "running");
        std::vector<std::uint8_t> block(4096);
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<std::uint8_t>(i * 3);
        comms.EraseFlash(MemoryArea::Configuration, 0, static_cast<int>(block.size()));
        comms.WriteSwapped(block.data(), static_cast<int>(block.size()), MemoryArea::Configuration, 0);
        comms.VerifySwapped(block.data(), static_cast<int>(block.size()), MemoryArea::Configuration, 0);
        std::printf("configuration area: erased, written and verified %zu bytes\n", block.size());
    } catch (const CCommsException& e) {
        std::fprintf(stderr, "%s (kind %d, code %d)\n", e.Text().c_str(), e.Kind(), e.Code());
        return 1;
    }
    return 0;
}
