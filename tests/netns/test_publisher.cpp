// qrn_test_publisher: publishes DNS-SD services through the mDNS daemon of
// the system bus it is given, with TXT items of any bytes, as a peer of the
// tests. Stays until its standard input closes or says "quit".
//   qrn_test_publisher TYPE PORT NAME [--count N] [--txt-hex HEX]...
// With --count, the names are NAME-1 … NAME-N. Each established service
// prints "established <name>"; a failure prints "failed <reason>". A line
// "txt-hex HEX..." on standard input replaces every service's TXT record in
// place (its new records flush the peers' caches) and prints "updated".
#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/error.h>
#include <avahi-common/simple-watch.h>
#include <avahi-common/strlst.h>
#include <avahi-common/watch.h>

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
    std::vector<std::string> names;
    std::vector<std::string> txt;
    AvahiSimplePoll* poll = nullptr;
    std::vector<AvahiEntryGroup*> groups;
};

std::string FromHex(const char* hex)
{
    std::string bytes;
    for (std::size_t i = 0; hex[i] && hex[i + 1]; i += 2)
        bytes += char(std::strtoul(std::string(hex + i, 2).c_str(), nullptr, 16));
    return bytes;
}

void Print(const std::string& line)
{
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

void OnGroup(AvahiEntryGroup* group, AvahiEntryGroupState state, void* name)
{
    if (state == AVAHI_ENTRY_GROUP_ESTABLISHED)
        Print("established " + *static_cast<std::string*>(name));
    else if (state == AVAHI_ENTRY_GROUP_COLLISION || state == AVAHI_ENTRY_GROUP_FAILURE)
        Print("failed " + *static_cast<std::string*>(name) + " " +
              avahi_strerror(avahi_client_errno(avahi_entry_group_get_client(group))));
}

AvahiStringList* TxtList(const std::vector<std::string>& txt)
{
    AvahiStringList* list = nullptr;
    // The library's lists hold a record's items last first.
    for (const std::string& item : txt)
        list = avahi_string_list_add_arbitrary(list, reinterpret_cast<const std::uint8_t*>(item.data()), item.size());
    return list;
}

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

void Publish(AvahiClient* client, Publisher& publisher)
{
    AvahiStringList* list = TxtList(publisher.txt);
    for (std::string& name : publisher.names) {
        AvahiEntryGroup* group = avahi_entry_group_new(client, &OnGroup, &name);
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
    if (got <= 0 || line.find("quit") != std::string::npos) {
        avahi_simple_poll_quit(publisher->poll);
        return;
    }
    if (line.rfind("txt-hex", 0) == 0) {
        std::vector<std::string> txt;
        std::size_t at = 7;
        while (at < line.size()) {
            const std::size_t start = line.find_first_not_of(" \n", at);
            if (start == std::string::npos)
                break;
            const std::size_t end = line.find_first_of(" \n", start);
            txt.push_back(FromHex(line.substr(start, end - start).c_str()));
            at = end == std::string::npos ? line.size() : end;
        }
        UpdateTxt(*publisher, txt);
    }
}

} // namespace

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
    for (int i = 4; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--count") == 0)
            count = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--txt-hex") == 0)
            publisher.txt.push_back(FromHex(argv[i + 1]));
    }
    if (count == 0)
        publisher.names.push_back(name);
    for (int i = 1; i <= count; ++i)
        publisher.names.push_back(name + "-" + std::to_string(i));

    publisher.poll = avahi_simple_poll_new();
    const AvahiPoll* api = avahi_simple_poll_get(publisher.poll);
    api->watch_new(api, STDIN_FILENO, AVAHI_WATCH_IN, &OnInput, &publisher);
    int error = 0;
    AvahiClient* client = avahi_client_new(api, AvahiClientFlags(0), &OnClient, &publisher, &error);
    if (!client) {
        Print(std::string("failed client ") + avahi_strerror(error));
        return 1;
    }
    avahi_simple_poll_loop(publisher.poll);
    avahi_client_free(client);
    avahi_simple_poll_free(publisher.poll);
    return 0;
}
