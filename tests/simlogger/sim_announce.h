#pragma once
// The simulated logger's DNS-SD announcement: the services a logger on the
// network announces, here pointing at the loopback ports it serves on, as
// avahi-publish command lines (one long-running process each).
#include <string>
#include <vector>

namespace simlogger {

struct Announcement {
    std::vector<std::string> arguments; // avahi-publish's, without the program name
};

// The host name the services are published under: it resolves to the
// address the simulated logger serves TCP on.
std::string AnnouncedHostName(unsigned serial);

// From the server's device records (SimNetServer::StaticDeviceRecords()):
// the host's address record first, then one service per record of the TCP
// address. The [::1] record is left out: one name serves one type once.
std::vector<Announcement> AnnouncementsOf(const std::string& records, unsigned serial,
                                          const std::string& tcpAddress = "127.0.0.1");

// Starts avahi-publish for each announcement; returns the started processes,
// or none (with a line on stderr) when avahi-publish is missing or fails.
std::vector<int> StartAnnouncements(const std::vector<Announcement>& announcements);

// Stops the processes StartAnnouncements started.
void StopAnnouncements(const std::vector<int>& processes);

} // namespace simlogger
