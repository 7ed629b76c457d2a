/*
 * Checks the device type names over the whole range of a byte, through both the free function and
 * the serial number form, which must agree.
 */
#include "firmware/device_type_names.h"
#include "firmware/form_kvr_serial_number.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

TEST(DeviceTypeNames, EveryCode)
{
    // Gaps matter here: 6 is absent between 5 and 7, and 41 is the last named code.
    const std::map<int, std::string> expected = {
        {0, "Q78"},        {1, "Q74"},       {2, "Q748"},  {3, "RQV"},   {4, "TJR8"},  {5, "Q7800"},
        {7, "J444"},       {8, "VHA"},       {9, "RQV2"},  {10, "HQV"},  {11, "QCB"},  {12, "GEX"},
        {13, "VHB"},       {14, "KVR"},      {15, "YRK"},  {16, "GTU"},  {17, "BXU"},  {18, "RQV3"},
        {19, "NLU"},       {20, "Q6TR"},     {21, "Q71"},  {22, "ZGEX"}, {23, "HQV3"}, {24, "QNR"},
        {25, "BKY"},       {26, "Q784"},     {27, "GTUN"}, {28, "NQV3"}, {29, "YRK_C"}, {30, "UKM2"},
        {31, "EWQ"},       {32, "F630"},     {33, "F650"}, {34, "R420"}, {35, "R480"},
        {36, "R420 Display Module"}, {37, "R480 Display Module"}, {38, "R422"}, {39, "R482"},
        {40, "R422 Display Module"}, {41, "R482 Display Module"},
    };
    // Running to 255 also covers the codes without a name, such as 6 and 42, which must give the
    // unknown text and not a neighbour's name.
    for (int code = 0; code < 256; ++code) {
        const auto found = expected.find(code);
        const std::string name = found == expected.end() ? "<UNKNOWN>" : found->second;
        EXPECT_EQ(GetDeviceTypeName(static_cast<std::uint8_t>(code)), name) << code;
        EXPECT_EQ(TFormKVRSerialNumber::GetDeviceTypeName(static_cast<unsigned char>(code)), name) << code;
    }
}

} // namespace
