#include "comms/process_window.h"

bool FindProcessWindowTitle(std::uint32_t, std::string& title)
{
    title.clear();
    return false;
}
