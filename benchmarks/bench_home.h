#pragma once

#include <QByteArray>
#include <QTemporaryDir>

#include <cstdlib>

// A home of the run's own, so what a benchmark saves as settings or files
// never reaches the user's.
class BenchHome {
public:
    BenchHome()
    {
        const QByteArray root = m_dir.path().toLocal8Bit();
        setenv("HOME", root.constData(), 1);
        setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
        setenv("XDG_DATA_HOME", (root + "/data").constData(), 1);
        setenv("KVR_MACHINE_HIVE", (root + "/machine/registry.db").constData(), 1);
    }

private:
    QTemporaryDir m_dir;
};
