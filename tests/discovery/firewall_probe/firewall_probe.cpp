// The firewall authorisation run in a process of its own, so that the
// firewall tests can run it as a user without the right to change the
// firewall: firewall_probe <title> <bus address> <service program>.
#include "discovery/firewall/disc_win_fw_config.h"
#include "tests/support/sanitizer_settings.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: firewall_probe <title> <bus address> <service program>\n");
        return 2;
    }
    const CDiscWinFWConfig config(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), argv[3]);
    std::printf("authorised\n");
    return 0;
}
