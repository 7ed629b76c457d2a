#include "tests/simlogger/sim_announce.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <thread>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace simlogger {

namespace {

struct Record {
    std::string service, name, address, port;
    std::vector<std::string> txt;
};

Record Parse(const std::string& line)
{
    Record record;
    std::istringstream fields(line);
    std::string field;
    while (fields >> field) {
        const auto equals = field.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = field.substr(0, equals);
        const std::string value = field.substr(equals + 1);
        if (key == "service")
            record.service = value;
        else if (key == "name")
            record.name = value;
        else if (key == "address")
            record.address = value;
        else if (key == "port")
            record.port = value;
        else if (key != "ifindex")
            record.txt.push_back(field);
    }
    return record;
}

} // namespace

std::string AnnouncedHostName(unsigned serial)
{
    return "kvr-sim-" + std::to_string(serial) + ".local";
}

std::vector<Announcement> AnnouncementsOf(const std::string& records, unsigned serial, const std::string& tcpAddress)
{
    const std::string host = AnnouncedHostName(serial);
    std::vector<Announcement> announcements;
    // -R: loopback is not this machine's address on the network, and the
    // reverse entry of an address of its own is the daemon's host name's.
    announcements.push_back({{"-a", "-R", host, tcpAddress}});
    std::istringstream lines(records);
    std::string line;
    while (std::getline(lines, line)) {
        const Record record = Parse(line);
        if (record.service.empty() || record.address != tcpAddress)
            continue;
        Announcement announcement{{"-s", "-H", host, record.name, record.service, record.port}};
        announcement.arguments.insert(announcement.arguments.end(), record.txt.begin(), record.txt.end());
        announcements.push_back(std::move(announcement));
    }
    return announcements;
}

namespace {

// A child that ends with the logger however the logger ends, kill -9
// included: left behind, it would announce a dead port and keep the next
// start's names from being announced.
pid_t SpawnTiedToThisProcess(const char* program, char* const* argv)
{
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The logger may have died before the line above took effect.
    if (getppid() != parent)
        _exit(127);
    execvp(program, argv);
    _exit(127);
}

} // namespace

std::vector<int> StartAnnouncements(const std::vector<Announcement>& announcements)
{
    std::vector<int> processes;
    static char program[] = "avahi-publish";
    for (const Announcement& announcement : announcements) {
        std::vector<char*> argv;
        argv.push_back(program);
        for (const std::string& argument : announcement.arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        const pid_t pid = SpawnTiedToThisProcess(program, argv.data());
        if (pid < 0) {
            std::fprintf(stderr, "not announced over DNS-SD: %s\n", std::strerror(errno));
            StopAnnouncements(processes);
            return {};
        }
        processes.push_back(pid);
    }
    // avahi-publish ends at once when it is missing, when no daemon answers,
    // or when another announcer holds the name: say so rather than leave the
    // program searching in vain.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (!processes.empty() && std::chrono::steady_clock::now() < deadline) {
        for (auto it = processes.begin(); it != processes.end(); ++it) {
            int status = 0;
            if (waitpid(*it, &status, WNOHANG) != *it)
                continue;
            const bool missing = WIFEXITED(status) && WEXITSTATUS(status) == 127;
            std::fprintf(stderr, "not announced over DNS-SD: %s\n",
                         missing ? "avahi-publish (Debian avahi-utils) is missing"
                                 : "avahi-publish ended (is avahi-daemon running, or does an earlier logger "
                                   "still announce the name?)");
            processes.erase(it);
            StopAnnouncements(processes);
            return {};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return processes;
}

void StopAnnouncements(const std::vector<int>& processes)
{
    for (int pid : processes)
        kill(pid, SIGTERM);
    for (int pid : processes) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

} // namespace simlogger
