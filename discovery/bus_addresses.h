#pragma once

#include <QString>

// The buses' addresses as the bus library would take them, read anew at each
// call: the library keeps the first it read for its shared connections.
QString SystemBusAddress();
// Empty where neither the environment nor the user's runtime folder names one.
QString SessionBusAddress();
