/*
 * Builds the exception's text around the name of the installer.
 */
#include "foundation/missing_wiring.h"

EMissingWiring::EMissingWiring(const std::string& installer)
    : std::logic_error("Nothing is installed through " + installer + ": the program's start-up must call it.")
{
}
