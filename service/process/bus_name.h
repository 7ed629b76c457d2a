#pragma once

#include <QString>

class QDBusConnection;

namespace qrn {

enum class NameRequest {
    Acquired,
    Exists,  // another connection owns it
    Refused, // the bus's policy does not let this process own it
};

struct NameRequestResult {
    NameRequest outcome = NameRequest::Refused;
    QString reason;
};

// Asks for the name without queueing behind its owner.
NameRequestResult RequestBusName(QDBusConnection& bus, const QString& name);
void ReleaseBusName(QDBusConnection& bus, const QString& name);

} // namespace qrn
