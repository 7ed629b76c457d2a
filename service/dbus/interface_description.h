#pragma once

#include <QString>

// The service's bus contract: names, member order and argument types.
namespace qrn::bus {

inline constexpr const char* kBusName = "org.quarn.Discovery1";
inline constexpr const char* kObjectPath = "/org/quarn/Discovery1";
inline constexpr const char* kServiceInterface = "org.quarn.Discovery1.Service";
inline constexpr const char* kEventsInterface = "org.quarn.Discovery1.Events";
inline constexpr const char* kEvents2Interface = "org.quarn.Discovery1.Events2";
inline constexpr const char* kInterfaceFileName = "org.quarn.Discovery1.xml";

// The description file's text, as installed.
extern const char* const kInterfaceDescription;
// The same of version 2.
extern const char* const kInterfaceDescription2;
inline constexpr const char* kInterfaceFileName2 = "org.quarn.Discovery2.xml";

// The interface elements of the description, as the object's introspection
// gives them.
QString IntrospectionText();

} // namespace qrn::bus
