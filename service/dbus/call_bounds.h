#pragma once

#include <QString>
#include <QVariantList>

#include <cstdint>

namespace qrn::bus {

// What a call may carry: what DNS-SD can (a label, a TXT item, a whole TXT
// record), and what keeps every call's work small.
inline constexpr int kMaxLabelBytes = 63;
inline constexpr int kMaxTxtItemBytes = 255;
inline constexpr int kMaxTxtBytes = 8900;
inline constexpr int kMaxProperties = 256;
inline constexpr int kMaxLocationBytes = 64;
inline constexpr int kMaxServiceTypesPerClient = 64;
// Browses of one client, of every type together.
inline constexpr int kMaxBrowsesPerClient = 1024;
// A ping holds a thread for its whole time-out.
inline constexpr std::uint32_t kMaxPingTimeoutMs = 10000;

// Checks a call's arguments against what each one is, a letter per
// argument: T a service type ("_name._udp" or "_name._tcp"), N an instance
// name, L a location, P a ping time-out, I a TXT item's key or value, X
// announce properties (a{say}), and '.' anything. Empty when they fit, else why not.
QString CheckArguments(const char* kinds, const QVariantList& arguments);

QString CheckServiceType(const QString& type);
QString CheckInstanceName(const QString& name);
QString CheckProperties(const QVariant& properties);

} // namespace qrn::bus
