#pragma once

#include <string>

// The shell scripts the display module runs during a firmware update, as
// the module reads them: LF line ends, TAB where a line is indented.
std::string DisplayModulePreparationScript();
// It unpacks /tmp/pkg.tar.gz and leaves "1" or "0" in /tmp/log.txt.
std::string DisplayModuleInstallationScript(bool preservePanelConfiguration);
std::string DisplayModuleAbortScript();
