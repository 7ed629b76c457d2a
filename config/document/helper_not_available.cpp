/*
 * Throws the exception whose text names the helper operation asked for.
 */
#include "config/document/helper_not_available.h"

#include "platform/exception.h"

#include <string>

void HelperNotAvailable(const char* operation)
{
    throw Exception("CDeviceConfigHelper::" + std::string(operation) + " is not available yet.");
}
