#pragma once

#include "platform/exception.h"
#include "platform/locale_separators.h"

#include <gtest/gtest.h>

#include <string>

// Expected texts below are written with a full stop and a colon; the fixture
// pins them so the user's locale cannot change the results.
class UnitsTest : public ::testing::Test {
protected:
    ScopedLocaleSeparators m_separators{LocaleSeparators{'.', ':'}};
};

// The message of the E that the call raises; a test failure, and an empty
// text, when it raises nothing or something else.
template <typename E, typename F>
std::string MessageOf(F&& call)
{
    try {
        call();
    } catch (const E& e) {
        return e.Message().toStdString();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "raised another exception: " << e.what();
        return std::string();
    }
    ADD_FAILURE() << "raised nothing";
    return std::string();
}
