#pragma once

#include <stdexcept>
#include <string>

// Raised where a service the program installs at start-up
// (InstallProgramServices) is used with nothing installed: a fault of the
// program's wiring, never a message for its user. The text names the
// installer that was not called.
class EMissingWiring : public std::logic_error {
public:
    explicit EMissingWiring(const std::string& installer);
};
