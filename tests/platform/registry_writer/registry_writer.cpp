// Second process for the settings-store tests: writes numbered integer values
// into one key of a user hive, starting when its standard input says "go".
// Arguments: hive file, key path, value-name prefix, count.
#include "platform/registry.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 5)
        return 2;
    const QString hive = QString::fromLocal8Bit(argv[1]);
    const QString key = QString::fromLocal8Bit(argv[2]);
    const QString prefix = QString::fromLocal8Bit(argv[3]);
    const int count = std::atoi(argv[4]);

    TRegistry reg(RegistryHivePaths{hive, QString()});
    if (!reg.OpenKey(key, true))
        return 3;
    std::cout << "ready" << std::endl;
    std::string line;
    if (!std::getline(std::cin, line) || line != "go")
        return 4;
    try {
        for (int i = 0; i < count; ++i)
            reg.WriteInteger(prefix + QString::number(i), i);
    } catch (const Exception& e) {
        std::cerr << e.what() << std::endl;
        return 5;
    }
    return 0;
}
