#pragma once

#include <QString>

// Moves one file (taken literally: no wildcards, no folders) to the user's
// trash. False, showing nothing, when that fails or the path is longer than
// 32,766 characters.
bool DeleteToRecycleBin(const QString& path);
