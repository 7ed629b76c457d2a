#pragma once

#include <QIcon>

// The program's icon in the pixel sizes it installs for the desktop; every
// window of the program carries it.
QIcon ProgramIcon();
