#include "app/program/program_options.h"

#include "foundation/version_info.h"

#include <ostream>

namespace {

constexpr int kUsageExitCode = 2;

} // namespace

std::string ProgramUsageText()
{
    return "Usage: kvrmanager [file] [/c<connection>] [/s] [/u] [/e] [/t] [/p] [/l] [/x]\n"
           "       kvrmanager -log_unload [report.xml]\n"
           "       kvrmanager --help | -h | --version\n"
           "\n"
           "Opens the configuration file, makes the named connection current and, in\n"
           "that order, runs the switches (\"/\" or \"-\", any letter case):\n"
           "  /c<name>  make the connection with that name current\n"
           "  /s        send the configuration to the logger\n"
           "  /u        upgrade the logger's firmware\n"
           "  /e        retrieve the engine logs\n"
           "  /t        retrieve the tell-tales\n"
           "  /p        print the channel summary\n"
           "  /l        get the logged data\n"
           "  /x        end after them; no question waits and messages go to\n"
           "            standard error\n"
           "When a copy of the program runs already, the file and the switches are\n"
           "handed to it.\n"
           "\n"
           "Exit status with /x: 0 when every send, upgrade and retrieval asked for\n"
           "was done; 1 a send, 2 a firmware upgrade, 3 a retrieval was not done.\n"
           "-log_unload unloads the logged data of the current connection's logger\n"
           "into a logged-data file and writes the XML report when a path is given;\n"
           "it ends with 0 when the data is safe, 255 otherwise.\n"
           "\n"
           "  -h, --help  show this text and end\n"
           "  --version   show the program's version and end\n";
}

std::optional<int> AnswerProgramOptions(const std::vector<std::string>& arguments, std::ostream& out,
                                        std::ostream& err)
{
    for (const std::string& argument : arguments) {
        if (argument == "--help" || argument == "-h") {
            out << ProgramUsageText();
            return 0;
        }
        if (argument == "--version") {
            out << "kvrmanager " << GetFileVersionText() << '\n';
            return 0;
        }
    }
    for (const std::string& argument : arguments) {
        if (argument.size() > 2 && argument.compare(0, 2, "--") == 0) {
            err << "kvrmanager: unknown option '" << argument << "'\n"
                << "Try 'kvrmanager --help' for more information.\n";
            return kUsageExitCode;
        }
    }
    return std::nullopt;
}
