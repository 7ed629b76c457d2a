// Tries the program against a simulated logger, without hardware.
//
// Without --serve: reads the logger's identity and state over an in-process
// pipe, then writes, verifies and erases a block of its configuration area.
//
// With --serve: serves the logger (TCP on the machine's first IPv4 address
// off loopback, as a logger on the network is reached; on 127.0.0.1 with
// --loopback, or on the --address given; UDP on [::1]) until stopped, and
// prints the device line the program finds it by
// (a file of such lines is what the static discovery peer answers from), and
// announces itself over DNS-SD through avahi-publish. Lines on standard
// input: "log N" gives the logger N more sectors of logged data, "quit" ends.
// --live-ramp makes its live values move on with time, for Online › Simulate.
//   kvr_simlogger_try [--serial N] [--config-version 170|179] [--loader] [--halt REASON]
//                     [--serve [--loopback | --address IPV4] [--logged-sectors N] [--devices FILE] [--live-ramp]]
#include "comms/commsexception.h"
#include "comms/gateway_to_local_comms_protocol.h"
#include "comms/memory_areas.h"
#include "channels/dictionary/filer_messages.h"
#include "platform/registry.h"
#include "tests/simlogger/sim_announce.h"
#include "tests/simlogger/sim_logged_config.h"
#include "tests/simlogger/sim_logger.h"
#include "tests/simlogger/sim_net_server.h"
#include "tests/simlogger/sim_pipe_driver.h"

#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <csignal>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <unistd.h>

namespace {

// What the program reads as the serial number: the logger keeps it coded.
constexpr std::uint32_t kSerialBase = 1362;
// The sectors of an empty logging memory.
constexpr std::uint32_t kEmptyLogSectors = 64;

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

int TryOverPipe(const simlogger::SimLoggerOptions& options, bool loader, int halt)
{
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
        std::printf("serial number: %u\n", (ReadLong(comms, MemoryArea::SerialNumber) - kSerialBase) / 2u);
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

// The logger's own line among the records, the one the program connects by.
std::string DeviceLine(const simlogger::SimNetServer& server, const std::string& tcpAddress)
{
    std::istringstream lines(server.StaticDeviceRecords());
    std::string line;
    while (std::getline(lines, line))
        if (line.find("_quarn-0E._udp") != std::string::npos &&
            line.find(" address=" + tcpAddress + " ") != std::string::npos)
            return line;
    return std::string();
}

// The machine's first IPv4 address on an interface that is up and not
// loopback; empty when it has none.
std::string MachineAddress()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return std::string();
    std::string found;
    for (const ifaddrs* entry = list; entry != nullptr && found.empty(); entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET || (entry->ifa_flags & IFF_UP) == 0
            || (entry->ifa_flags & IFF_LOOPBACK) != 0)
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr)
            found = text;
    }
    freeifaddrs(list);
    return found;
}

// The announcing processes, ended with the logger however it is stopped.
std::vector<int> g_announcers;

extern "C" void StopOnSignal(int signal)
{
    for (int pid : g_announcers)
        kill(pid, SIGTERM);
    _exit(128 + signal);
}

int Serve(simlogger::SimLoggerOptions options, std::uint32_t loggedSectors, const std::string& devicesFile)
{
    // The logger is no user of the program: the configuration it holds is
    // made asking nothing, with none of the user's settings read or written.
    const QTemporaryDir settings;
    const CScopedRegistryHives hives({settings.filePath(QStringLiteral("user.db")), QString()});
    SetFilerQuietMode([] { return true; }, [](const QString&) {});
    // A program reaching this logger keeps its handle across the restarts
    // of a send, as over a network gateway.
    options.gatewayKeepsHandles = true;
    simlogger::SimNetServer server(options);
    // Its logging memory starts empty, or with the sectors asked for.
    server.WithLogger([loggedSectors](simlogger::SimLogger& logger) {
        logger.SetLogStatus(kEmptyLogSectors, 0, 0);
        if (loggedSectors > 0) {
            simlogger::HoldLoggingConfiguration(logger);
            logger.GiveLoggedSectors(loggedSectors);
        }
        return 0;
    });
    const std::string line = DeviceLine(server, options.tcpAddress);
    if (!devicesFile.empty()) {
        std::ofstream file(devicesFile);
        file << "# the simulated logger, serial number " << options.serial << "\n" << line << "\n";
        if (!file) {
            std::fprintf(stderr, "cannot write %s\n", devicesFile.c_str());
            return 1;
        }
    }
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    // Announced as a logger on the network announces itself, so the program
    // finds it through the discovery service with no device file.
    g_announcers = simlogger::StartAnnouncements(
        simlogger::AnnouncementsOf(server.StaticDeviceRecords(), options.serial, options.tcpAddress));
    std::signal(SIGTERM, StopOnSignal);
    std::signal(SIGINT, StopOnSignal);
    std::signal(SIGHUP, StopOnSignal);
    if (!g_announcers.empty())
        std::fprintf(stderr, "announced over DNS-SD as KVR-%u (_quarn-0E._udp)\n", options.serial);
    std::fprintf(stderr, "simulated logger, serial number %u, on %s port %u (TCP) and [::1] port %u (UDP)\n",
                 options.serial, options.tcpAddress.c_str(), server.TcpPort(), server.UdpPort());
    // Started in the background of a terminal it takes no commands: reading
    // the terminal would stop it.
    const bool background = isatty(STDIN_FILENO) && tcgetpgrp(STDIN_FILENO) != getpgrp();
    std::string command;
    while (!background && std::getline(std::cin, command)) {
        std::istringstream words(command);
        std::string verb;
        words >> verb;
        if (verb == "quit")
            break;
        if (verb == "log") {
            std::uint32_t count = 1;
            words >> count;
            server.WithLogger([count](simlogger::SimLogger& logger) {
                simlogger::HoldLoggingConfiguration(logger);
                logger.GiveLoggedSectors(count);
                return 0;
            });
            std::fprintf(stderr, "logged %u more sectors\n", count);
        } else if (!verb.empty()) {
            std::fprintf(stderr, "commands: log N, quit\n");
        }
    }
    // Without commands it serves until it is stopped.
    if (background || (std::cin.eof() && !std::cin.bad()))
        for (;;)
            pause();
    simlogger::StopAnnouncements(g_announcers);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    simlogger::SimLoggerOptions options;
    bool loader = false;
    bool serve = false;
    int halt = 0;
    std::uint32_t loggedSectors = 0;
    std::string devicesFile;
    bool loopback = false;
    bool addressGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        const char* value = hasValue ? argv[i + 1] : "";
        if (arg == "--serial" && hasValue) {
            options.serial = static_cast<std::uint32_t>(std::strtoul(value, nullptr, 10));
            ++i;
        } else if (arg == "--config-version" && hasValue) {
            options.configVersion = static_cast<std::uint16_t>(std::strtoul(value, nullptr, 10));
            ++i;
        } else if (arg == "--halt" && hasValue) {
            halt = std::atoi(value);
            ++i;
        } else if (arg == "--logged-sectors" && hasValue) {
            loggedSectors = static_cast<std::uint32_t>(std::strtoul(value, nullptr, 10));
            ++i;
        } else if (arg == "--address" && hasValue) {
            options.tcpAddress = value;
            addressGiven = true;
            ++i;
        } else if (arg == "--loopback") {
            loopback = true;
        } else if (arg == "--devices" && hasValue) {
            devicesFile = value;
            ++i;
        } else if (arg == "--loader") {
            loader = true;
        } else if (arg == "--serve") {
            serve = true;
        } else if (arg == "--live-ramp") {
            options.liveRamp = true;
        } else {
            std::fprintf(stderr,
                         "usage: %s [--serial N] [--config-version 170|179] [--loader] [--halt REASON]\n"
                         "       %s --serve [--serial N] [--loopback | --address IPV4] [--logged-sectors N]\n"
                         "                  [--devices FILE] [--live-ramp]\n",
                         argv[0], argv[0]);
            return 2;
        }
    }
    if (!serve)
        return TryOverPipe(options, loader, halt);
    if (!addressGiven && !loopback) {
        const std::string address = MachineAddress();
        if (address.empty())
            std::fprintf(stderr, "this machine has no IPv4 address off loopback: serving on 127.0.0.1\n");
        else
            options.tcpAddress = address;
    }
    try {
        return Serve(options, loggedSectors, devicesFile);
    } catch (const std::runtime_error& e) {
        // An address it cannot serve on.
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
