#pragma once

#include "service/process/command_line.h"
#include "service/process/package_files.h"

#include <QString>

namespace qrn {

inline constexpr const char* kBusName = "org.quarn.Discovery2";

// The files registration writes, for a program at the given path: the
// session activation file and the bus interface description under the
// prefix it runs from (the folder above its own), the user's pair in
// $XDG_DATA_HOME, and the "Service" files in the install folders under that
// prefix, which also take the interface description.
struct RegistrationFiles {
    QString sessionActivation;
    QString userActivation;
    QString systemUnit;
    QString systemActivation;
    QString busPolicy;
    QString interfaceDescription;
    QString userInterfaceDescription;
};
RegistrationFiles RegistrationFilesFor(const QString& program);

// The files' texts for a program and the user the service runs as.
QString MakeSystemUnit(const QString& program, const QString& user);
QString MakeSystemActivation(const QString& program, const QString& user);
QString MakeSessionActivation(const QString& program);
// The system bus policy: that user alone owns the name; any user calls the
// members that only read, root and the group's members call them all.
QString MakeBusPolicy(const QString& user, const QString& group);
// The user the installed service runs as.
QString ServiceUser();
// The group whose members act for the machine through the service.
QString ClientGroup();

// Carries out the token; false, with the reason in `error`, when a file
// cannot be written or removed, or when any of its files belongs to an
// installed package, or dpkg cannot tell (then nothing is touched). The
// packages are those of dpkg's admin folder given, its own when empty.
bool Register(RegistrationToken token, const QString& program, QString* error,
              const QString& packageAdminFolder = QString());

namespace templates {
extern const char* const kSystemUnit;
extern const char* const kBusPolicy;
extern const char* const kSystemActivation;
extern const char* const kSessionActivation;
} // namespace templates

} // namespace qrn
