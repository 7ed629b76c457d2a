#pragma once

#include <QString>

// The service's bus contract: names and the description file.
namespace qrn::bus {

inline constexpr const char* kBusName = "org.quarn.Discovery2";
inline constexpr const char* kObjectPath = "/org/quarn/Discovery2";
inline constexpr const char* kServiceInterface = "org.quarn.Discovery2";
inline constexpr const char* kBrowserInterface = "org.quarn.Discovery2.Browser";
inline constexpr const char* kDeviceInterface = "org.quarn.Discovery2.Device";
inline constexpr const char* kErrorPrefix = "org.quarn.Discovery2.Error.";
inline constexpr const char* kInterfaceFileName = "org.quarn.Discovery2.xml";

// The description file's text, as installed.
extern const char* const kInterfaceDescription;

} // namespace qrn::bus
