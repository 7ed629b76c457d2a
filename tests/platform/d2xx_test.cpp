#include "platform/d2xx.h"

#include <gtest/gtest.h>

namespace {

// The real library, as scripts/install-deps.sh installs it: every entry
// point the USB driver binds is there, and listing works or fails cleanly
// on a machine without USB.
TEST(D2xxLibrary, RealLibraryOffersEveryEntryPoint)
{
    const auto library = d2xx::LoadLibrary();
    ASSERT_NE(library, nullptr) << d2xx::LibraryName() << " is not installed";
    for (const char* name : {"FT_ListDevices", "FT_W32_CreateFile", "FT_W32_CloseHandle", "FT_W32_ReadFile",
                             "FT_W32_WriteFile", "FT_W32_SetCommTimeouts", "FT_W32_PurgeComm",
                             "FT_W32_GetLastError", "FT_W32_ClearCommError", "FT_W32_GetCommModemStatus"})
        EXPECT_NE(library->Bind(name), nullptr) << name;
    EXPECT_EQ(library->Bind("FT_Open"), nullptr);

    const auto list = reinterpret_cast<d2xx::ListDevicesFn>(library->Bind("FT_ListDevices"));
    d2xx::DWORD count = 12345;
    const d2xx::FT_STATUS status = list(&count, nullptr, d2xx::FT_LIST_NUMBER_ONLY);
    if (status == 0)
        EXPECT_LT(count, 12345u);
    else
        EXPECT_EQ(status, 4u);
    // No device has this serial number.
    const auto create = reinterpret_cast<d2xx::CreateFileFn>(library->Bind("FT_W32_CreateFile"));
    EXPECT_EQ(create("no such serial", 0xC0000000u, 0, nullptr, 3, 0x81, nullptr), d2xx::InvalidHandle());
}

TEST(D2xxLibrary, TestLoaderReplacesTheLibrary)
{
    d2xx::SetLibraryLoader([] { return std::unique_ptr<d2xx::Library>(); });
    EXPECT_EQ(d2xx::LoadLibrary(), nullptr);
    d2xx::SetLibraryLoader({});
}

} // namespace
