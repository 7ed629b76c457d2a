/*
 * Checks the winsock error helpers against fixed numbers: code to text, which codes are transient,
 * and errno to code. The text and errno tests meet at 10009 and 10064, which EBADF and EHOSTDOWN
 * map to although their text is only the fallback with the number.
 */
#include "platform/winsock_errors.h"

#include <gtest/gtest.h>

#include <cerrno>

TEST(WinsockErrors, TextsAreTheOnesUsersKnowAndOtherCodesNameTheirNumber)
{
    struct Case {
        int code;
        const char* text;
    };
    for (const Case c : {Case{10060, "Connection dropped (WSAETIMEDOUT)"},
                         Case{10054, "Virtual circuit reset by remote host (WSAECONNRESET)"},
                         Case{10004, "Socket call cancelled (WSAEINTR)"},
                         Case{11004, "DNS error (WSANO_DATA)"},
                         Case{10009, "Unknown winsock error 10009"},
                         Case{10042, "Unknown winsock error 10042"},
                         Case{10064, "Unknown winsock error 10064"},
                         Case{0, "Unknown winsock error 0"},
                         Case{-5, "Unknown winsock error -5"}})
        EXPECT_EQ(GetWinsockErrorText(c.code), c.text) << c.code;
}

TEST(WinsockErrors, OnlyTheThreeTransientCodesKeepTheSocket)
{
    // The sweep from -1 to 11999 also proves what is not transient, such as 10035, the code EAGAIN
    // maps to.
    for (int code = -1; code < 12000; ++code)
        EXPECT_EQ(IsTransientWinsockError(code), code == 10004 || code == 10036 || code == 10055) << code;
}

TEST(WinsockErrors, ErrnoValuesWithoutATextStillMapToTheirCodes)
{
    EXPECT_EQ(WinsockErrorFromErrno(ETIMEDOUT), 10060);
    EXPECT_EQ(WinsockErrorFromErrno(EBADF), 10009);
    EXPECT_EQ(WinsockErrorFromErrno(EHOSTDOWN), 10064);
    EXPECT_EQ(WinsockErrorFromErrno(EAGAIN), 10035);
}
