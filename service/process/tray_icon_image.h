#pragma once

#include <QIcon>

namespace qrn {

// The service's icon for the tray and its windows: a found-device dot with
// the rings of a search around it.
QIcon MakeDiscoveryIcon();

} // namespace qrn
