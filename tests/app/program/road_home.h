#pragma once

// A user's home for whole runs of the program on the road to a simulated
// logger: the logger as the one connection, by serial number over IP, and a
// configuration file in the configuration folder.
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace kvrtest {

// The serial number the simulated logger serves and the home connects to.
inline const QString kRoadSerial = QStringLiteral("4321");

class RoadHome {
public:
    RoadHome();
    RoadHome(const RoadHome&) = delete;
    RoadHome& operator=(const RoadHome&) = delete;

    QString Path(const char* sub) const;
    // The whole home, one folder.
    QString Root() const { return m_root.path(); }
    bool Saved() const { return m_saved; }
    // The program's variables for this home, the start-up trace on, and the
    // session bus given.
    QProcessEnvironment Environment(const QString& sessionBus) const;

private:
    QTemporaryDir m_root;
    bool m_saved = false;
};

} // namespace kvrtest
