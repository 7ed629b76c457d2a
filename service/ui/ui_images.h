#pragma once

#include <QIcon>
#include <QImage>

namespace qrn {

// The status window's pictures by resource number, drawn for the service:
// 1001 warning (any size), 1002 information, 1003 warning, 1004 error,
// 1005 device, 1006 logger, 1007 dash, 1008 expander, 1009 display
// (16 by 16). An unknown number gives a null icon.
QIcon LoadServiceIcon(int id);

// The logo bitmap, 89 by 28, whose cyan (0x00FFFF) pixels are transparent
// when drawn.
QImage LoadLogoBitmap();
inline constexpr QRgb kLogoTransparentColour = 0xFF00FFFF;

} // namespace qrn
