// A second process for the foundation tests that need one.
//   hold NAME   claims NAME, prints "first" or "second"; keeps it until killed
//   ask NAME    claims NAME, prints "first" or "second" and ends
//   raise TITLE as a copy of the program titled TITLE, asks the other copy to
//               come forward; prints "raised" or "not raised"
#include "foundation/single_instance_check.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString value = QString::fromLocal8Bit(argv[2]);

    if (mode == QLatin1String("raise")) {
        QGuiApplication::setApplicationDisplayName(value);
        std::puts(BringOtherInstanceToFront() ? "raised" : "not raised");
        return 0;
    }
    if (mode != QLatin1String("hold") && mode != QLatin1String("ask"))
        return 2;

    SingleInstanceCheck check;
    check.SetName(value);
    const bool first = check.Check(false, false);
    std::puts(first ? "first" : "second");
    std::fflush(stdout);
    if (mode == QLatin1String("hold")) {
        char c;
        while (::read(STDIN_FILENO, &c, 1) > 0) {
        }
    }
    return 0;
}
