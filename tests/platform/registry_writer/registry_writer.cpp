// Second process for the settings-store tests: writes numbered integer values
// into one key of a user hive, starting when its standard input says "go".
// Arguments: hive file, key path, value-name prefix, count, and optionally the
// other writer's prefix. Without it, one store writes every value. With it,
// two stores are open at once for each batch of values, opened one after the
// other as the program opens its stores: the second reads the other writer's
// value of each number (when it is there yet, it must hold that number), then
// the first writes its own; both close at the end of the batch, so the
// process's last store of the hive closes again and again.
#include "platform/registry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

namespace {

constexpr int kBatch = 10;

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5 && argc != 6)
        return 2;
    const QString hive = QString::fromLocal8Bit(argv[1]);
    const QString key = QString::fromLocal8Bit(argv[2]);
    const QString prefix = QString::fromLocal8Bit(argv[3]);
    const int count = std::atoi(argv[4]);
    const QString other = argc == 6 ? QString::fromLocal8Bit(argv[5]) : QString();
    const RegistryHivePaths paths{hive, QString()};

    auto kept = std::make_unique<TRegistry>(paths);
    if (!kept->OpenKey(key, true))
        return 3;
    // With stores for each batch, none outlives its batch.
    if (!other.isEmpty())
        kept.reset();
    std::cout << "ready" << std::endl;
    std::string line;
    if (!std::getline(std::cin, line) || line != "go")
        return 4;
    try {
        if (kept) {
            for (int i = 0; i < count; ++i)
                kept->WriteInteger(prefix + QString::number(i), i);
        }
        for (int start = 0; !kept && start < count; start += kBatch) {
            TRegistry writer(paths);
            if (!writer.OpenKey(key, false))
                return 3;
            TRegistry reader(paths);
            if (!reader.OpenKey(key, false))
                return 6;
            for (int i = start; i < std::min(count, start + kBatch); ++i) {
                const QString name = other + QString::number(i);
                if (reader.ValueExists(name) && reader.ReadInteger(name) != i) {
                    std::cerr << "wrong value in " << name.toStdString() << std::endl;
                    return 7;
                }
                writer.WriteInteger(prefix + QString::number(i), i);
            }
        }
    } catch (const Exception& e) {
        std::cerr << e.what() << std::endl;
        return 5;
    }
    return 0;
}
