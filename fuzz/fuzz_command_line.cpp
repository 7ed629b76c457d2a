// The command line as the program scans it: the input is the arguments, one
// after another, each ended by a NUL byte. Every switch found is a letter
// the argument holds behind its own prefix, a path holds none, the file name
// is the first argument without a switch before any switch, the connection
// is the last c's, and the arguments kept from the process come back as the
// very bytes the system gave.
#include "app/dialogs/command_line.h"
#include "fuzz/fuzz_support.h"
#include "platform/paths.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kMostArguments = 64;

std::vector<std::string> Arguments(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> arguments;
    std::string current;
    for (std::size_t i = 0; i < size && arguments.size() < kMostArguments; ++i) {
        if (data[i] == 0) {
            arguments.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(data[i]);
        }
    }
    if (!current.empty() && arguments.size() < kMostArguments)
        arguments.push_back(current);
    return arguments;
}

bool IsLowerLetterOf(char letter, const std::string& argument)
{
    for (const char c : argument)
        if (c == letter || (c >= 'A' && c <= 'Z' && c - 'A' + 'a' == letter))
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::string> arguments = Arguments(data, size);

    std::string connection;
    bool end = false;
    bool switchSeen = false;
    std::string file;
    bool fileTaken = false;
    for (const std::string& argument : arguments) {
        const std::vector<CommandSwitch> switches = ScanSwitches(argument);
        if (IsPathArgument(argument))
            KVR_FUZZ_REQUIRE(switches.empty());
        KVR_FUZZ_REQUIRE(switches.size() <= argument.size() / 2);
        for (const CommandSwitch& found : switches) {
            KVR_FUZZ_REQUIRE(!(found.Letter >= 'A' && found.Letter <= 'Z'));
            KVR_FUZZ_REQUIRE(IsLowerLetterOf(found.Letter, argument));
            if (found.Letter == 'c') {
                // The name is what follows the letter: a tail of the argument.
                KVR_FUZZ_REQUIRE(found.Name.size() <= argument.size() - 2);
                KVR_FUZZ_REQUIRE(argument.compare(argument.size() - found.Name.size(), found.Name.size(), found.Name) == 0);
                connection = found.Name;
            } else {
                KVR_FUZZ_REQUIRE(found.Name.empty());
            }
            end = end || found.Letter == 'x';
        }
        if (switches.empty() && !switchSeen && !fileTaken) {
            file = argument;
            fileTaken = true;
        }
        switchSeen = switchSeen || !switches.empty();
    }
    const CommandLineStart start = ScanStartArguments(arguments);
    KVR_FUZZ_REQUIRE(start.ConnectionName == connection);
    KVR_FUZZ_REQUIRE(start.EndAfterStartup == end);
    KVR_FUZZ_REQUIRE(start.ConfigFileName == file);

    // The process's own bytes, whatever their encoding, come back as paths
    // that name the same bytes.
    std::vector<std::string> raw = arguments;
    std::vector<char*> argv;
    for (std::string& argument : raw)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    KeepProcessArguments(static_cast<int>(raw.size()), argv.data());
    const std::vector<std::string> kept = ToAnsiArguments(ProcessArguments());
    KVR_FUZZ_REQUIRE(kept.size() == raw.size());
    for (std::size_t i = 0; i < kept.size(); ++i)
        KVR_FUZZ_REQUIRE(NativePath(kept[i]) == QByteArray::fromStdString(arguments[i]));
    return 0;
}
