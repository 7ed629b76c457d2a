#pragma once

#include "platform/exception.h"

// A text that is not a valid number, date or unit for what it is read as.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A value that does not fit the integer it has to become.
class EIntOverflow : public Exception {
public:
    using Exception::Exception;
};
