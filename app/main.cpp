/*
 * Prints the program's file description and version, then returns 0.
 */
#include "platform/version_resource.h"

#include <cstdio>

int main()
{
    std::printf("%s %s\n", KVR_VERSION_FILE_DESCRIPTION, KVR_VERSION_FILE_VERSION);
    return 0;
}
