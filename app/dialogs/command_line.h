#pragma once

#include <QStringList>

#include <string>
#include <vector>

// The program's command line: one-letter switches after "/" or "-", several
// in one argument only when each has its own prefix ("/e/t"), the connection
// name as the rest of an argument after the letter c, and a configuration
// file name that counts only before the first switch. Arguments are 8-bit
// texts; letters compare without regard to case.

// One switch met: its letter in lower case and, for c, the connection name.
struct CommandSwitch {
    char Letter = 0;
    std::string Name;

    bool operator==(const CommandSwitch&) const = default;
};

// An absolute path rather than switches: it starts with "/" and holds a
// further "/" beyond a chain of one-letter switches ("/usr/car.K16" is a
// path, "/e/t" two switches). Such an argument holds no switch.
bool IsPathArgument(const std::string& argument);

// The switches the argument holds, in order; none for a path.
std::vector<CommandSwitch> ScanSwitches(const std::string& argument);

// What the first pass over the arguments collects.
struct CommandLineStart {
    std::string ConnectionName; // the last c given; empty when none
    bool EndAfterStartup = false; // x
    std::string ConfigFileName; // the first argument without a switch, before any switch
};

CommandLineStart ScanStartArguments(const std::vector<std::string>& arguments);

// The arguments as 8-bit texts, in the program's code page.
std::vector<std::string> ToAnsiArguments(const QStringList& arguments);

// Keeps the process's arguments as the file system's bytes read as program
// paths, so that a file name the system's encoding cannot decode still
// opens (the toolkit's own list has lost such bytes).
void KeepProcessArguments(int argc, char** argv);
// The kept arguments, the program's path first, in the form ToAnsiArguments
// turns back into the same paths; the toolkit's list when none were kept.
QStringList ProcessArguments();
