#pragma once

#include <functional>
#include <string>

class QWidget;

// Opens a file with the desktop's "open" action, as the shell's open verb
// does; answers above 32 mean success, 0 no resources, 2 file not found,
// 3 path not found, 31 no program for the file.
int ShellOpenFile(QWidget* owner, const std::string& file, const std::string& directory);

// Replaces the desktop's open action (empty brings it back) and returns the
// previous one. For tests.
using ShellOpener = std::function<int(const std::string& file)>;
ShellOpener SetShellOpener(ShellOpener opener);
