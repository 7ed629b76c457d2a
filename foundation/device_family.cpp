#include "foundation/device_family.h"

namespace {

constexpr DeviceSerialPort kNoPort = {nullptr, 0, 0, {0, 0, 0}};
constexpr DeviceSerialPort kRs232Gen3 = {"RS232", 2343750, 0x0FAC, {0, 0, 0}};
constexpr DeviceSerialPort kRs232RxGen3 = {"RS232 RX", 2343750, 0x0FAC, {0, 0, 0}};

// clang-format off
constexpr DeviceFamilyInfo kFamilies[kDeviceFamilyCount] = {
    {0, 45, 1000, 0x09000000, 1362, 23, "rqv2.hex", "rqv2 v", "525156322056",
     0x20000, 0x80000, 0x80000, 0x10000, 300, 32768, 32768, "RQV2STAY", 1, 1,
     {kNoPort, kNoPort, kNoPort, kNoPort},
     1, 0x20000, {128, 64, 32, 16, 8, 4}, 2, 10000, 250, 44, 0},
    {1, 16, 1000, 0x0A000000, 1362, 23, "nqv.hex", "zemba v", "5A454D42412056",
     0x20000, 0x80000, 0x80000, 0x10000, 250, 32768, 32768, "NQVSTAY ", 1, 1,
     {kNoPort, kNoPort, kNoPort, kNoPort},
     1, 0x20000, {128, 64, 32, 16, 8, 4}, 2, 10000, 250, 23, 0},
    {2, 17, 1000, 0x0E000000, 1362, 19, "kvr.hex", "kvr v", "4B56522056",
     0x20000, 0x80000, 0x80000, 0x10000, 1000, 30112, 32768, "WFTSTAY ", 6, 4,
     {{nullptr, 8250000, 0x1FEF, {0, 0, 0}},
      {"RS232 1", 8250000, 0x0FEF, {0, 0, 0}},
      {"RS422/485", 8250000, 0x30FEF, {0, 0, 0}},
      {"LIN", 8250000, 0x30FEF, {0, 0, 0}}},
     1, 0x80000, {128, 64, 32, 16, 8, 4}, 2, 60000, 250, 0, 8},
    {3, 56, 1000, 0x12000000, 1140, 17, "rqv3.hex", "rqv3 v", "525156332056",
     0x100000, 0x200000, 0x100000, 0x40000, 1000, 262144, 262144, "RQV3STAY", 2, 4,
     {kRs232Gen3, kRs232RxGen3, kRs232RxGen3, kNoPort},
     1, 0x40000, {128, 64, 32, 16, 8, 4}, 2, 10000, 250, 57, 0},
    {4, 26, 1000, 0x17000000, 822, 20, "rqv3.hex", "hqv3 v", "485156332056",
     0x100000, 0x200000, 0x100000, 0x40000, 500, 262144, 262144, "HQV3STAY", 2, 4,
     {kRs232Gen3, kRs232RxGen3, kRs232RxGen3, kNoPort},
     1, 0x40000, {128, 64, 32, 16, 8, 4}, 2, 10000, 250, 31, 0},
    {5, 56, 1000, 0x19000000, 1140, 17, "bky.hex", "rqv3 v", "525156332056",
     0x100000, 0x200000, 0x100000, 0x40000, 500, 262144, 262144, "RQV3STAY", 4, 4,
     {kRs232Gen3, kNoPort, kNoPort, kNoPort},
     1, 0x40000, {128, 64, 32, 16, 8, 4}, 2, 10000, 250, 57, 0},
    {6, 16, 1000, 0x1C000000, 1250, 23, "rqv3.hex", "nqv3 v", "4E5156332056",
     0x100000, 0x200000, 0x100000, 0x40000, 500, 262144, 262144, "NQV3STAY", 2, 4,
     {kRs232Gen3, kRs232RxGen3, kRs232RxGen3, kNoPort},
     1, 0x40000, {128, 64, 32, 16, 8, 4}, 2, 10000, 250, 31, 0},
};
// clang-format on

} // namespace

const DeviceFamilyInfo* GetDeviceFamilyInfo(int familyIndex)
{
    if (familyIndex < 0 || familyIndex >= kDeviceFamilyCount)
        return nullptr;
    return &kFamilies[familyIndex];
}

const DeviceFamilyInfo& GetDeviceDefinition()
{
    return kFamilies[kKvrFamilyIndex];
}
