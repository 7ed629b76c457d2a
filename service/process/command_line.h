#pragma once

#include <QStringList>

#include <optional>

namespace qrn {

// A registration asked for on the command line: the process then registers
// or unregisters and ends without running.
enum class RegistrationToken {
    None,
    RegServer,          // the session bus activation file beside the program
    UnregServer,        // removes it and the "Service" files
    RegServerPerUser,   // the user's own session bus activation file
    UnregServerPerUser, // removes that
    Service,            // the systemd unit, the system bus activation file and policy
};

enum class RunMode {
    Session, // on the session bus, ending once idle; the default
    System,  // the machine's service on the system bus
};

struct CommandLine {
    RegistrationToken token = RegistrationToken::None;
    RunMode mode = RunMode::Session;
    // The interfaces the service's own mDNS server may use, when given.
    std::optional<QStringList> allowInterfaces;
    bool help = false;    // "--help" or "-h": the usage, then the end
    bool version = false; // "--version"
    QStringList unknown;
};

// The arguments after the program's name. Tokens begin with "-" or "/" and
// are compared without regard to case; the first registration token decides.
// "--system" and "--session" choose the mode; "--allow-interfaces=a,b" the
// interfaces of the service's own mDNS server.
CommandLine ParseCommandLine(const QStringList& arguments);

// What the command line ends with before the service runs: the usage or the
// version on standard output and 0, an unknown "--" option on standard error
// and 2. Empty when the process carries on.
std::optional<int> AnswerInformationOptions(const CommandLine& line);

QString ServiceUsageText();

} // namespace qrn
