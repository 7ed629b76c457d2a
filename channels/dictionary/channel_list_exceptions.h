#pragma once

#include "platform/exception.h"

// Failures of the channel dictionary's lookups and of its file reader.

class ECategoryNotFound : public Exception {
public:
    ECategoryNotFound();
};

class EChannelNotFound : public Exception {
public:
    EChannelNotFound();
};

// A record whose id the list already holds.
class EDuplicateIdentifier : public Exception {
public:
    EDuplicateIdentifier();
};
