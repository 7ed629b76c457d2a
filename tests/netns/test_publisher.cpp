// qrn_test_publisher: publishes DNS-SD services through the mDNS daemon of
// the system bus it is given, with TXT items of any bytes, as a peer of the
// tests. Stays until its standard input closes or says "quit".
//   qrn_test_publisher TYPE PORT NAME [--count N] [--txt-hex HEX]... [--host HOST ADDRESS]...
// With --count, the names are NAME-1 … NAME-N. Each --host publishes the
// address record of HOST.local (no reverse record). Each established service
// prints "established <name>"; a failure prints "failed <reason>". Lines on
// standard input change every service's records in place (the new records
// flush the peers' caches), each printing "updated":
//   txt-hex HEX...        a new TXT record
//   port PORT             a new port in the SRV record
//   host HOST             HOST.local as the SRV record's target
// and "flap HOST1 HOST2 PERIOD_MS COUNT" points the SRV record at HOST1 and
// HOST2 in turn, COUNT times one each PERIOD_MS, then prints "flapped".
#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/domain.h>
#include <avahi-common/error.h>
#include <avahi-common/timeval.h>
#include <avahi-common/simple-watch.h>
#include <avahi-common/strlst.h>
#include <avahi-common/watch.h>
#include <avahi-common/defs.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Publisher {
    std::string type;
    std::uint16_t port = 0;
    // OnGroup gets pointers to the strings in this vector, so it must not grow, shrink or move
    // once Publish has run. main fills it before the client is created.
    std::vector<std::string> names;
    std::vector<std::string> txt;
    std::vector<std::pair<std::string, std::string>> hosts; // name, address
    // Publish sets this to the client's own host name, and each UpdateSrv replaces it, so a "port"
    // command keeps the target that is current.
    std::string target;                                      // the SRV record's, once published
    AvahiSimplePoll* poll = nullptr;
    AvahiClient* client = nullptr;
    // Empty until a service has been committed. OnClient reads that emptiness as "not published
    // yet".
    std::vector<AvahiEntryGroup*> groups;
    AvahiEntryGroup* hostGroup = nullptr;
    // The flapping in progress.
    std::string flapHosts[2];
    long flapPeriodMs = 0;
    long flapsLeft = 0;
    // Changes made so far. Its parity picks the host for the next one, while flapsLeft counts down
    // to the end.
    long flaps = 0;
};

// Takes two digits at a time, so "0aff" gives the bytes 0x0A and 0xFF, and an odd last digit is
// dropped. Zero bytes survive because the result carries its length.
std::string FromHex(const char* hex)
{
    std::string bytes;
    for (std::size_t i = 0; hex[i] && hex[i + 1]; i += 2)
        bytes += char(std::strtoul(std::string(hex + i, 2).c_str(), nullptr, 16));
    return bytes;
}

// The flush matters when stdout is a pipe: it is fully buffered there, and a test waiting for a
// line would not see it until the buffer filled or the program ended.
void Print(const std::string& line)
{
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// Runs from the poll loop on each state change of a service's group. `name` points into
// Publisher::names. States other than these three, such as registering, print nothing.
void OnGroup(AvahiEntryGroup* group, AvahiEntryGroupState state, void* name)
{
    if (state == AVAHI_ENTRY_GROUP_ESTABLISHED)
        Print("established " + *static_cast<std::string*>(name));
    else if (state == AVAHI_ENTRY_GROUP_COLLISION || state == AVAHI_ENTRY_GROUP_FAILURE)
        Print("failed " + *static_cast<std::string*>(name) + " " +
              avahi_strerror(avahi_client_errno(avahi_entry_group_get_client(group))));
}

// The caller owns the list and frees it with avahi_string_list_free. Items are added with their
// size, so they may hold zero bytes. With no items the result is null, which is how the library
// writes an empty list.
AvahiStringList* TxtList(const std::vector<std::string>& txt)
{
    AvahiStringList* list = nullptr;
    // The library's lists hold a record's items last first.
    for (const std::string& item : txt)
        list = avahi_string_list_add_arbitrary(list, reinterpret_cast<const std::uint8_t*>(item.data()), item.size());
    return list;
}

// Changes the TXT record inside the committed groups, with no reset or new commit, so the services
// stay published throughout. The interface, protocol, name and type have to be those Publish used,
// as they identify the service to change. One list serves every group and is freed after the last.
void UpdateTxt(Publisher& publisher, const std::vector<std::string>& txt)
{
    AvahiStringList* list = TxtList(txt);
    for (std::size_t i = 0; i < publisher.groups.size(); ++i) {
        if (avahi_entry_group_update_service_txt_strlst(publisher.groups[i], AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
                                                        AvahiPublishFlags(0), publisher.names[i].c_str(),
                                                        publisher.type.c_str(), nullptr, list) < 0) {
            Print("failed update " + publisher.names[i]);
        }
    }
    avahi_string_list_free(list);
    Print("updated");
}

// The SRV record's data: priority, weight, port and the target's name.
std::string SrvData(std::uint16_t port, const std::string& target)
{
    // Priority and weight are zero, two bytes each. The port follows high byte first, as DNS wants
    // it: 8080 is 0x1F90 and becomes 0x1F, 0x90.
    std::string data{'\0', '\0', '\0', '\0', char(port >> 8), char(port & 0xFF)};
    std::size_t at = 0;
    while (at < target.size()) {
        // Each label is written as a length byte and its text, so "a.local" becomes 1 "a" 5
        // "local". The min turns "no more dots" into the end of the string, which makes the last
        // label like the others and ends the loop. A trailing dot adds no empty label.
        const std::size_t dot = std::min(target.find('.', at), target.size());
        data += char(dot - at);
        data += target.substr(at, dot - at);
        at = dot + 1;
    }
    // The zero-length root label that ends a DNS name.
    data += '\0';
    return data;
}

// Gives every service the same port and target. It prints only failures. The commands that call it
// print "updated" themselves, and Flap prints nothing for each change.
void UpdateSrv(Publisher& publisher, std::uint16_t port, const std::string& target)
{
    const std::string data = SrvData(port, target);
    for (std::size_t i = 0; i < publisher.groups.size(); ++i) {
        char name[AVAHI_DOMAIN_NAME_MAX];
        // The join escapes the instance name where needed and builds the full record name, which
        // must equal that of the SRV record already published. AVAHI_PUBLISH_UPDATE then replaces
        // that record's data instead of adding a second record.
        if (avahi_service_name_join(name, sizeof name, publisher.names[i].c_str(), publisher.type.c_str(),
                                    "local") < 0 ||
            avahi_entry_group_add_record(publisher.groups[i], AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
                                         AvahiPublishFlags(AVAHI_PUBLISH_UPDATE | AVAHI_PUBLISH_UNIQUE), name,
                                         AVAHI_DNS_CLASS_IN, AVAHI_DNS_TYPE_SRV, AVAHI_DEFAULT_TTL_HOST_NAME,
                                         data.data(), data.size()) < 0)
            Print("failed update " + publisher.names[i] + " " + avahi_strerror(avahi_client_errno(publisher.client)));
    }
    // Kept so that a later "port" reuses this target and a later "host" this port.
    publisher.port = port;
    publisher.target = target;
}

// A timer callback that makes one change a call and arms itself again. With a COUNT of 3 it sets
// HOST1, HOST2, HOST1, and the fourth call, one period after the last change, frees the timer and
// prints "flapped".
void Flap(AvahiTimeout* timeout, void* data)
{
    auto* publisher = static_cast<Publisher*>(data);
    const AvahiPoll* api = avahi_simple_poll_get(publisher->poll);
    if (publisher->flapsLeft == 0) {
        api->timeout_free(timeout);
        Print("flapped");
        return;
    }
    UpdateSrv(*publisher, publisher->port, publisher->flapHosts[publisher->flaps % 2] + ".local");
    ++publisher->flaps;
    --publisher->flapsLeft;
    struct timeval next;
    avahi_elapse_time(&next, unsigned(publisher->flapPeriodMs), 0);
    // A timeout of this library fires once, so it needs a new time to run again.
    api->timeout_update(timeout, &next);
}

// All addresses share one group. It has no callback, so success prints nothing. A host that fails
// is reported and the rest are still committed.
void PublishHosts(AvahiClient* client, Publisher& publisher)
{
    if (publisher.hosts.empty())
        return;
    publisher.hostGroup = avahi_entry_group_new(client, nullptr, nullptr);
    for (const auto& [host, text] : publisher.hosts) {
        AvahiAddress address;
        // AVAHI_PROTO_UNSPEC lets the text be an IPv4 or an IPv6 address. Without a group, each
        // host is reported as failed.
        if (!publisher.hostGroup || !avahi_address_parse(text.c_str(), AVAHI_PROTO_UNSPEC, &address) ||
            avahi_entry_group_add_address(publisher.hostGroup, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
                                          AVAHI_PUBLISH_NO_REVERSE, (host + ".local").c_str(), &address) < 0)
            Print("failed host " + host + " " + avahi_strerror(avahi_client_errno(client)));
    }
    if (publisher.hostGroup)
        avahi_entry_group_commit(publisher.hostGroup);
}

void Publish(AvahiClient* client, Publisher& publisher)
{
    // Taken from the callback's argument because the library may call OnClient before
    // avahi_client_new has returned to main.
    publisher.client = client;
    publisher.target = avahi_client_get_host_name_fqdn(client);
    PublishHosts(client, publisher);
    AvahiStringList* list = TxtList(publisher.txt);
    // By reference, as the address of the element itself is handed to OnGroup.
    for (std::string& name : publisher.names) {
        AvahiEntryGroup* group = avahi_entry_group_new(client, &OnGroup, &name);
        // The null domain and host select the daemon's defaults, so the SRV record starts out
        // pointing at the host name stored in target above.
        if (!group || avahi_entry_group_add_service_strlst(group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
                                                           AvahiPublishFlags(0), name.c_str(),
                                                           publisher.type.c_str(), nullptr, nullptr, publisher.port,
                                                           list) < 0 ||
            avahi_entry_group_commit(group) < 0) {
            Print("failed " + name + " " + avahi_strerror(avahi_client_errno(client)));
            continue;
        }
        publisher.groups.push_back(group);
    }
    avahi_string_list_free(list);
}

// The running state can come again, for example after the daemon has changed its host name, and
// the check on groups keeps the services from being added twice. A client failure ends the loop.
void OnClient(AvahiClient* client, AvahiClientState state, void* data)
{
    auto* publisher = static_cast<Publisher*>(data);
    if (state == AVAHI_CLIENT_S_RUNNING && publisher->groups.empty())
        Publish(client, *publisher);
    else if (state == AVAHI_CLIENT_FAILURE) {
        Print(std::string("failed client ") + avahi_strerror(avahi_client_errno(client)));
        avahi_simple_poll_quit(publisher->poll);
    }
}

void OnInput(AvahiWatch*, int fd, AvahiWatchEvent, void* data)
{
    auto* publisher = static_cast<Publisher*>(data);
    char buffer[512];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    const std::string line = got > 0 ? std::string(buffer, std::size_t(got)) : std::string();
    // End of input and a read error both end the loop, so the program goes away when its parent
    // closes the pipe.
    if (got <= 0 || line.find("quit") != std::string::npos) {
        avahi_simple_poll_quit(publisher->poll);
        return;
    }
    if (line.rfind("txt-hex", 0) == 0) {
        std::vector<std::string> txt;
        // Starts after the 7 characters of "txt-hex". For "txt-hex 613d31 62" the items are "a=1"
        // and "b". With no items the services get an empty TXT record.
        std::size_t at = 7;
        while (at < line.size()) {
            const std::size_t start = line.find_first_not_of(" \n", at);
            if (start == std::string::npos)
                break;
            // At the last item there may be no separator. `end` is then npos, and substr cuts the
            // oversized length to what is left.
            const std::size_t end = line.find_first_of(" \n", start);
            txt.push_back(FromHex(line.substr(start, end - start).c_str()));
            at = end == std::string::npos ? line.size() : end;
        }
        UpdateTxt(*publisher, txt);
        return;
    }
    // One byte more than the %255s width below, for the terminating zero. The count sscanf returns
    // selects the command, so a "flap" with fewer than four values does nothing.
    char first[256] = {}, second[256] = {};
    unsigned port = 0;
    long period = 0, count = 0;
    if (std::sscanf(line.c_str(), "port %u", &port) == 1) {
        UpdateSrv(*publisher, std::uint16_t(port), publisher->target);
        Print("updated");
    } else if (std::sscanf(line.c_str(), "host %255s", first) == 1) {
        UpdateSrv(*publisher, publisher->port, std::string(first) + ".local");
        Print("updated");
    } else if (std::sscanf(line.c_str(), "flap %255s %255s %ld %ld", first, second, &period, &count) == 4) {
        publisher->flapHosts[0] = first;
        publisher->flapHosts[1] = second;
        publisher->flapPeriodMs = period;
        publisher->flapsLeft = count;
        publisher->flaps = 0;
        const AvahiPoll* api = avahi_simple_poll_get(publisher->poll);
        struct timeval now;
        // Due at once, so the first change is made by the poll loop after this handler returns.
        avahi_elapse_time(&now, 0, 0);
        api->timeout_new(api, &now, &Flap, publisher);
    }
}

} // namespace

// Everything in `publisher` has to be set before avahi_client_new, which may already publish
// through OnClient. Exits with 2 on too few arguments, 1 when no client can be made, and 0 once
// the loop has ended, even if a client failure ended it.
int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s TYPE PORT NAME [--count N] [--txt-hex HEX]...\n", argv[0]);
        return 2;
    }
    Publisher publisher;
    publisher.type = argv[1];
    publisher.port = std::uint16_t(std::atoi(argv[2]));
    const std::string name = argv[3];
    int count = 0;
    // Options are read in pairs of flag and value. --host has two values, hence the extra step in
    // its branch.
    for (int i = 4; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--count") == 0)
            count = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--txt-hex") == 0)
            publisher.txt.push_back(FromHex(argv[i + 1]));
        else if (std::strcmp(argv[i], "--host") == 0 && i + 2 < argc) {
            publisher.hosts.emplace_back(argv[i + 1], argv[i + 2]);
            ++i;
        }
    }
    if (count == 0)
        publisher.names.push_back(name);
    for (int i = 1; i <= count; ++i)
        publisher.names.push_back(name + "-" + std::to_string(i));

    publisher.poll = avahi_simple_poll_new();
    const AvahiPoll* api = avahi_simple_poll_get(publisher.poll);
    // Standard input is watched by the same loop that serves the client and the timers, so all
    // callbacks run on one thread and share `publisher` without locks.
    api->watch_new(api, STDIN_FILENO, AVAHI_WATCH_IN, &OnInput, &publisher);
    int error = 0;
    AvahiClient* client = avahi_client_new(api, AvahiClientFlags(0), &OnClient, &publisher, &error);
    if (!client) {
        Print(std::string("failed client ") + avahi_strerror(error));
        return 1;
    }
    avahi_simple_poll_loop(publisher.poll);
    // The client goes first, as it still uses the poll object. Freeing it also frees its entry
    // groups.
    avahi_client_free(client);
    avahi_simple_poll_free(publisher.poll);
    return 0;
}
