/*
 * Splits command line arguments into one-letter switches, a connection name and a configuration
 * file name. ScanStartArguments runs ScanSwitches on each argument, which first rules out absolute
 * paths through IsPathArgument. Separately, the process's raw arguments are kept once at start and
 * handed out by ProcessArguments.
 */
#include "app/dialogs/command_line.h"

#include "platform/ansi_text.h"
#include "platform/paths.h"

#include <QCoreApplication>

#include <optional>

namespace {

bool IsPrefix(char c)
{
    return c == '/' || c == '-';
}

char LowerAscii(char c)
{
    // Changes A to Z only, whatever the locale; other bytes stay as they are.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool IsPathArgument(const std::string& argument)
{
    if (argument.empty() || argument[0] != '/')
        return false;
    // Skip the chain of one-letter switches, each with its own prefix.
    std::size_t pos = 1;
    while (pos < argument.size() && !IsPrefix(argument[pos])) {
        if (pos + 1 >= argument.size() || !IsPrefix(argument[pos + 1]))
            break;
        pos += 2;
    }
    // The search starts behind the chain. For "/e/t" pos is 3 and no slash follows, so it holds
    // switches; for "/usr/car.K16" pos stays 1 and the slash at 4 makes it a path.
    return argument.find('/', pos) != std::string::npos;
}

std::vector<CommandSwitch> ScanSwitches(const std::string& argument)
{
    std::vector<CommandSwitch> switches;
    if (IsPathArgument(argument))
        return switches;
    std::string rest = argument;
    while (rest.size() >= 2 && IsPrefix(rest[0])) {
        CommandSwitch found;
        found.Letter = LowerAscii(rest[1]);
        rest.erase(0, 2);
        // The rest is the name: "/Cdemo" gives the letter c and the name "demo", and the loop ends
        // as "demo" has no prefix.
        if (found.Letter == 'c')
            found.Name = rest;
        switches.push_back(std::move(found));
    }
    return switches;
}

CommandLineStart ScanStartArguments(const std::vector<std::string>& arguments)
{
    CommandLineStart start;
    bool switchSeen = false;
    bool fileTaken = false;
    for (const std::string& argument : arguments) {
        const std::vector<CommandSwitch> switches = ScanSwitches(argument);
        // Plain names, paths and a lone "-" all come here. A list starting with the program's own
        // path would yield that path as the file name.
        if (switches.empty()) {
            if (!switchSeen && !fileTaken) {
                start.ConfigFileName = argument;
                fileTaken = true;
            }
            continue;
        }
        // Even an unknown letter ends the search for a file name.
        switchSeen = true;
        for (const CommandSwitch& found : switches) {
            if (found.Letter == 'c')
                start.ConnectionName = found.Name;
            else if (found.Letter == 'x')
                start.EndAfterStartup = true;
        }
    }
    return start;
}

namespace {

std::optional<QStringList>& KeptArguments()
{
    // The optional tells arguments never kept from a list kept empty.
    static std::optional<QStringList> arguments;
    return arguments;
}

} // namespace

void KeepProcessArguments(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << AnsiToUnicode(PathFromNative(QByteArray(argv[i])));
    KeptArguments() = arguments;
}

QStringList ProcessArguments()
{
    return KeptArguments() ? *KeptArguments() : QCoreApplication::arguments();
}

std::vector<std::string> ToAnsiArguments(const QStringList& arguments)
{
    std::vector<std::string> texts;
    texts.reserve(arguments.size());
    for (const QString& argument : arguments)
        texts.push_back(UnicodeToAnsi(argument));
    return texts;
}
