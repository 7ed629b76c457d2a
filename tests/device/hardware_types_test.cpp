#include "device/hardware_types.h"

#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The hardware facts as the product documentation lists them, in its own
// compact notation, so the table is checked against text rather than
// against a second copy of itself.

const char* const kSources = R"TXT(
- RQV2: 0 "Analog Voltage (1000Hz 5V)" 0, 0, 0, 8, 1; 1 "Analog Voltage (500Hz 15V)" 2, 0, 8, 13, 0; 2 "Analog Temp (500Hz)" 2, 0, 21, 9, 2; 3 "Lambda" 2, 0, 30, 2, 3; 4 "Switch" 10, 0, 32, 4, 4; 5 "Digital" 10, 0, 36, 4, 14; 6 "Speed" 10, 0, 40, 4, 13.
- GEX: 0 "GEX AV - Fast (5000Hz 12 bit)" 0, 0, 0, 8, 7; 1 "GEX AV - Differential (1000Hz 16 bit)" 5, 1, 0, 2, 8; 2 "GEX AV - High Res (500Hz 16 bit)" 5, 1, 2, 1, 9; 3 "GEX AV - Special (2000Hz 16 bit)" 5, 1, 3, 1, 10; 4 "GEX Internal" 5, 1, 4, 1, 11; 5 "GEX Speed" 200, 0, 34, 2, 12.
  Multiplexers: 0 "DIFFC0" 1, 8, 4; 1 "DIFFC1" 1, 12, 4; 2 "AVC" 2, 16, 8; 3 "SUSPC" 3, 24, 2; 4 "INTC" 4, 26, 8.
- HQV: 0 "Analog Voltage (1000Hz 5V)" 0, 0, 0, 4, 1; 1 "Analog Voltage (500Hz 15V)" 2, 0, 4, 5, 0; 2 "Analog Temp (500Hz)" 2, 0, 9, 5, 2; 3 "Lambda" 2, 0, 14, 1, 3; 4 "G Force" 10, 0, 15, 2, 16; 5 "Switch" 10, 0, 17, 2, 4; 6 "Digital" 10, 0, 19, 2, 6; 7 "Speed" 10, 0, 21, 2, 15.
- RQV3: 0 "Analog Voltage 5V" 0, 0, 0, 9, 18; 1 "Analog Voltage 15V" 0, 0, 9, 18, 17; 2 "Battery Voltage" 0, 0, 27, 1, 31; 3 "Analog Voltage Speed Inputs" 0, 0, 28, 4, 22; 4 "Backlight Voltage" 0, 0, 32, 1, 23; 5 "Analog Temp" 0, 0, 33, 8, 20; 6 "Internal Temp" 0, 0, 41, 1, 21; 7 "G Force" 0, 0, 42, 3, 19; 8 "Switch" 10, 0, 45, 4, 24; 9 "Digital" 10, 0, 49, 4, 25; 10 "Speed" 10, 0, 53, 4, 26.
- J444: 0 "Analog Voltage" 0, 0, 0, 8, 27; 1 "Thermocouple" 0, 0, 8, 8, 28; 2 "Digital" 0, 0, 16, 4, 29.
- J412: 0 "Analog Voltage" 0, 0, 0, 16, 27; 1 "Digital" 0, 0, 16, 4, 29.
- KVR: none.
- ZGEX: 0 "GEX AV - Fast (5000Hz 12 bit)" 0, 0, 0, 8, 7; 1 "GEX AV - Differential (1000Hz 16 bit)" 2, 1, 0, 1, 8; 2 "GEX AV - High Res (1000Hz 16 bit)" 2, 1, 1, 1, 9; 3 "GEX Internal" 20, 1, 2, 1, 11; 4 "GEX Speed" 200, 0, 38, 2, 30.
  Multiplexers: 0 "AVC" 1, 8, 10; 1 "DIFFC" 2, 18, 10; 2 "INTC" 3, 28, 10.
- HQV3: 0 "Analog Voltage 5V" 0, 0, 0, 5, 18; 1 "Analog Voltage 15V" 0, 0, 5, 6, 17; 2 "Battery Voltage" 0, 0, 11, 1, 31; 3 "Analog Voltage Speed Inputs" 0, 0, 12, 4, 22; 4 "Backlight Voltage" 0, 0, 16, 1, 23; 5 "Analog Temp" 0, 0, 17, 4, 20; 6 "Internal Temp" 0, 0, 21, 1, 21; 7 "G Force" 0, 0, 22, 3, 19; 8 "Digital" 10, 0, 25, 2, 25; 9 "Speed" 10, 0, 27, 4, 26.
- BKY: 0 "Analog Voltage 15V" 0, 0, 0, 4, 17; 1 "1V5" 0, 0, 4, 1, 32; 2 "3V3" 0, 0, 5, 1, 33; 3 "Battery Voltage" 0, 0, 6, 1, 31; 4 "7V0" 0, 0, 7, 4, 34.
- NQV3: 0 "Analog Voltage 5V" 0, 0, 0, 5, 18; 1 "Analog Voltage 15V" 0, 0, 5, 6, 17; 2 "Battery Voltage" 0, 0, 11, 1, 31; 3 "Analog Voltage Speed Inputs" 0, 0, 12, 4, 22; 4 "Backlight Voltage" 0, 0, 16, 1, 23; 5 "Analog Temp" 0, 0, 17, 4, 20; 6 "Internal Temp" 0, 0, 21, 1, 21; 7 "G Force" 0, 0, 22, 3, 19; 8 "Digital" 10, 0, 25, 2, 25; 9 "Speed" 10, 0, 27, 4, 26.
)TXT";

const char* const kPins = R"TXT(
- RQV2: source 0: 0 AV 1 [45]:0, 1 AV 2 [46]:1, 2 AV 3 [47]:2, 3 AV 4 [48]:3, 4 AV11 [23]:10, 5 AV12 [24]:11, 6 AV13 [25]:12, 7 AV14 [26]:13; source 1: 8 AV 5 [49]:4, 9 AV 6 [50]:5, 10 AV 7 [19]:6, 11 AV 8 [20]:7, 12 AV 9 [21]:8, 13 AV10 [22]:9, 14 AV15 [1]:14, 15 AV16 [2]:15, 16 AV17 [3]:16, 17 AV18 [4]:17, 18 AV19 [5]:18, 19 AV20 [69]:19, 20 INT BAT [Internal]:20; source 2: 21 AT1 [34]:0, 22 AT2 [35]:1, 23 AT3 [36]:2, 24 AT4 [37]:3, 25 AT5 [38]:4, 26 AT6 [39]:5, 27 AT7 [41]:6, 28 AT8 [42]:7, 29 INT TEMP [Internal]:8; source 3: 30 La1 [29+ 30-]:0, 31 La2 [31+ 32-]:1; source 4: 32 SW1 [57]:0, 33 SW2 [58]:1, 34 SW3 [59]:2, 35 SW4 [60]:3; source 5: 36 DIG1 [52]:0, 37 DIG2 [53]:1, 38 DIG3 [54]:2, 39 DIG4 [55]:3; source 6: 40 SPD1 [63]:0, 41 SPD2 [64]:1, 42 SPD3 [65]:2, 43 SPD4 [66]:3.
- GEX: source 0: 0 AV F1 [47]:0, 1 AV F2 [48]:1, 2 AV F3 [49]:2, 3 AV F4 [50]:3, 4 AV F5 [51]:4, 5 AV F6 [52]:5, 6 - [53]:6, 7 - [Internal]:7; source 1: 8 AV D1 [15+ 16-]:0, 9 AV D2 [23+ 24-]:1, 10 AV D3 [45+ 46-]:2, 11 AV D4 [36+ 37-]:3, 12 AV D5 [30+ 31-]:4, 13 AV D6 [38+ 39-]:5, 14 AV D7 [28+ 29-]:6, 15 AV D8 [21+ 22-]:7; source 2: 16 AV H1 [2]:0, 17 AV H2 [3]:1, 18 AV H3 [6]:2, 19 AV H4 [7]:3, 20 AV H5 [8]:4, 21 AV H6 [9]:5, 22 AV H7 [13]:6, 23 AV H8 [14]:7; source 3: 24 AV S1 [19]:0, 25 AV S2 [20]:1; source 4: 26 INT BAT [Internal]:0, 27 INT 6V [Internal]:1, 28 SEN 5V [18 26 27 35 43 44]:2, 29 INT 5V [Internal]:3, 30 INT 3V3 [Internal]:4, 31 INT TEMP [Internal]:5, 32 AV SPD1 [41 voltage]:6, 33 AV SPD2 [42 voltage]:7; source 5: 34 SPD1 [41]:0, 35 SPD2 [42]:1.
- HQV: source 0: 0 AV 1 [15]:0, 1 AV 2 [16]:1, 2 AV 3 [17]:2, 3 AV 4 [18]:3; source 1: 4 AV 5 [1]:4, 5 AV 6 [2]:5, 6 AV 7 [19]:6, 7 AV 8 [20]:7, 8 INT BAT [Internal]:10; source 2: 9 AT1 [21]:0, 10 AT2 [22]:1, 11 AT3 [31]:2, 12 AT4 [32]:3, 13 INT TEMP [Internal]:4; source 3: 14 La1 [30+ 29-]:0; source 4: 15 INT LAT G [Internal]:8, 16 INT VERT G [Internal]:9; source 5: 17 SW1 [11]:0, 18 SW2 [12]:1; source 6: 19 DIG1 [27]:0, 20 DIG2 [28]:1; source 7: 21 SPD1 [23]:0, 22 SPD2 [26]:1.
- RQV3: source 0: 0 AV 1 [45]:16, 1 AV 2 [46]:17, 2 AV 3 [47]:18, 3 AV 4 [48]:19, 4 AV11 [23]:26, 5 AV12 [24]:27, 6 AV13 [25]:28, 7 AV14 [26]:29, 8 5VSEN [Internal]:10; source 1: 9 AV 5 [49]:20, 10 AV 6 [50]:21, 11 AV 7 [19]:22, 12 AV 8 [20]:23, 13 AV 9 [21]:24, 14 AV10 [22]:25, 15 AV15 [1]:32, 16 AV16 [2]:33, 17 AV17 [3]:34, 18 AV18 [4]:35, 19 AV19 [5]:36, 20 AV20 [69]:37, 21 AV21 [29]:38, 22 AV22 [30]:39, 23 AV23 [31]:40, 24 AV24 [32]:41, 25 8VSEN [Internal]:9, 26 10VINT [Internal]:8*; source 2: 27 INT BAT [Internal]:30; source 3: 28 AV SPD1 [63 Voltage]:43, 29 AV SPD2 [64 Voltage]:44, 30 AV SPD3 [65 Voltage]:45, 31 AV SPD4 [66 Voltage]:46; source 4: 32 BL VOLT [Internal]:14*; source 5: 33 AT1 [34]:0, 34 AT2 [35]:1, 35 AT3 [36]:2, 36 AT4 [37]:3, 37 AT5 [38]:4, 38 AT6 [39]:5, 39 AT7 [41]:6, 40 AT8 [42]:7; source 6: 41 INT TEMP [Internal]:42; source 7: 42 INT LAT G [Internal]:11, 43 INT LONG G [Internal]:13, 44 INT VERT G [Internal]:12; source 8: 45 SW1 [57]:0, 46 SW2 [58]:1, 47 SW3 [59]:2, 48 SW4 [60]:3; source 9: 49 DIG1 [52]:0, 50 DIG2 [53]:1, 51 DIG3 [54]:2, 52 DIG4 [55]:3; source 10: 53 SPD1 [63]:0, 54 SPD2 [64]:1, 55 SPD3 [65]:2, 56 SPD4 [66]:3.
- J444: source 0: 0 AV 1 [A22]:0, 1 AV 2 [A23]:1, 2 AV 3 [A24]:2, 3 AV 4 [A25]:3, 4 AV 5 [A30]:4, 5 AV 6 [A31]:5, 6 AV 7 [A32]:6, 7 AV 8 [A33]:7; source 1: 8 TC 1 [A1+ A2-]:0, 9 TC 2 [A3+ A4-]:1, 10 TC 3 [A14+ A5-]:2, 11 TC 4 [A12+ A13-]:3, 12 TC 5 [A18+ A19-]:4, 13 TC 6 [A20+ A21-]:5, 14 TC 7 [A26+ A27-]:6, 15 TC 8 [A28+ A29-]:7; source 2: 16 DIG1 [B11]:0, 17 DIG2 [B10]:1, 18 DIG3 [B19]:2, 19 DIG4 [B18]:3.
- J412: source 0: 0 AV 1 [58]:0, 1 AV 2 [59]:1, 2 AV 3 [60]:2, 3 AV 4 [62]:3, 4 AV 5 [63]:4, 5 AV 6 [64]:5, 6 AV 7 [65]:6, 7 AV 8 [66]:7, 8 AV 9 [9]:8, 9 AV 10 [6]:9, 10 AV 11 [5]:10, 11 AV 12 [11]:11, 12 AV 13 [26]:12, 13 AV 14 [44]:13, 14 AV 15 [52]:14, 15 AV 16 [57]:15; source 1: 16 DIG1 [23]:0, 17 DIG2 [24]:1, 18 DIG3 [32]:2, 19 DIG4 [33]:3.
- KVR: none.
- ZGEX: source 0: 0 AV F1 [47]:0, 1 AV F2 [48]:1, 2 AV F3 [49]:2, 3 AV F4 [50]:3, 4 AV F5 [51]:4, 5 AV F6 [52]:5, 6 - []:6*, 7 - []:7*; source 1: 8 AV D1 [15+ 16-]:0, 9 AV D2 [23+ 24-]:1, 10 AV D3 [45+ 46-]:2, 11 AV D4 [36+ 37-]:3, 12 AV D5 [30+ 31-]:4, 13 AV D6 [38+ 39-]:5, 14 AV D7 [28+ 29-]:6, 15 AV D8 [21+ 22-]:7, 16 - []:8*, 17 - []:9*; source 2: 18 AV H1 [2]:0, 19 AV H2 [3]:1, 20 AV H3 [6]:2, 21 AV H4 [7]:3, 22 AV H5 [8]:4, 23 AV H6 [9]:5, 24 AV H7 [13]:6, 25 AV H8 [14]:7, 26 AV H9 [19]:8, 27 AV H10 [20]:9; source 3: 28 INT BAT [Internal]:0, 29 INT 5V6 [Internal]:1, 30 INT 5V(A) [Internal]:2, 31 SEN 10V [53]:3, 32 INT 3V3 [Internal]:4, 33 SEN 5V [18 26 27 35 43 44]:5, 34 GND MON [4 10 17 25 1 5 32 40 54]:6, 35 INT TEMP [Internal]:7, 36 AV SPD1 [41 voltage]:8, 37 AV SPD2 [42 voltage]:9; source 4: 38 SPD1 [41]:0, 39 SPD2 [42]:1.
- HQV3: source 0: 0 AV 1 [15]:16, 1 AV 2 [16]:17, 2 AV 3 [17]:18, 3 AV 4 [18]:19, 4 5VSEN [Internal]:10; source 1: 5 AV 5 [1]:20, 6 AV 6 [2]:21, 7 AV 7 [19]:22, 8 AV 8 [20]:23, 9 8VSEN [Internal]:9, 10 10VINT [Internal]:8*; source 2: 11 INT BAT [Internal]:30; source 3: 12 AV SPD1 [23 Voltage]:25, 13 AV SPD2 [26 Voltage]:26, 14 AV SPD3 [11 Voltage]:27, 15 AV SPD4 [12 Voltage]:28; source 4: 16 BL VOLT [Internal]:14*; source 5: 17 AT1 [21]:0, 18 AT2 [22]:1, 19 AT3 [31]:2, 20 AT4 [32]:3; source 6: 21 INT TEMP [Internal]:24; source 7: 22 INT LAT G [Internal]:11, 23 INT LONG G [Internal]:13, 24 INT VERT G [Internal]:12; source 8: 25 DIG1 [27]:0, 26 DIG2 [28]:1; source 9: 27 SPD1 [23]:0, 28 SPD2 [26]:1, 29 SPD3 [11]:2, 30 SPD4 [12]:3.
- BKY: source 0: 0 AV 1 [8]:1, 1 AV 2 [7]:3, 2 AV 3 [6]:5, 3 AV 4 [5]:7; source 1: 4 1V5 Internal [Internal]:9; source 2: 5 3V3 Internal [Internal]:11; source 3: 6 Battery Voltage [Internal]:13; source 4: 7 7V0 Internal [Internal]:15, 8 +5V SEN [Internal]:17, 9 +5V USB [Internal]:19, 10 ACC_ON [Internal]:21.
- NQV3: source 0: 0 AV 1 [3]:16, 1 AV 2 [4]:17, 2 AV 3 [5]:18, 3 AV 4 [6]:19, 4 5VSEN [Internal]:10; source 1: 5 AV 5 [12]:20*, 6 AV 6 [13]:21*, 7 AV 7 []:22*, 8 AV 8 []:23*, 9 8VSEN [Internal]:9, 10 10VINT [Internal]:8*; source 2: 11 INT BAT [Internal]:30; source 3: 12 AV SPD1 [21 Voltage]:25*, 13 AV SPD2 [22 Voltage]:26*, 14 AV SPD3 []:27*, 15 AV SPD4 []:28*; source 4: 16 BL VOLT [Internal]:14*; source 5: 17 AT1 [16]:0, 18 AT2 [17]:1, 19 AT3 [24]:2*, 20 AT4 [25]:3*; source 6: 21 INT TEMP [Internal]:24; source 7: 22 INT LAT G [Internal]:11, 23 INT LONG G [Internal]:13, 24 INT VERT G [Internal]:12; source 8: 25 DIG1 [14]:0, 26 DIG2 [15]:1; source 9: 27 SPD1 [21]:0, 28 SPD2 [22]:1, 29 SPD3 [23]:2, 30 SPD4 []:3*.
)TXT";

const char* const kInternal = R"TXT(
- RQV2: 20, 0, 1, 7012; 29, 1, 2, 270.
- GEX: 26, 0, 1, 7682 7683 7684 7685 7686 7687 7688 7689; 31, 1, 2, 7692 7693 7694 7695 7696 7697 7698 7699.
- HQV: 8, 0, 1, 2077; 13, 1, 2, 2076; 15, 2, 3, 15; 16, 2, 4, 28.
- RQV3: 8, 3, 6, 1450; 25, 3, 7, 1452; 27, 0, 1, 7012; 41, 1, 2, 270; 42, 2, 3, 15; 43, 2, 5, 16; 44, 2, 4, 28.
- J444: none.
- J412: none.
- KVR: none.
- ZGEX: 28, 0, 1, 2077; 35, 1, 2, 2076.
- HQV3: 4, 3, 6, 1450; 9, 3, 7, 1452; 11, 0, 1, 2077; 21, 1, 2, 2076; 22, 2, 3, 15; 23, 2, 5, 16; 24, 2, 4, 28.
- BKY: 6, 0, 1, 7012.
- NQV3: 4, 3, 6, 1450; 9, 3, 7, 1452; 11, 0, 1, 2077; 21, 1, 2, 2076; 22, 2, 3, 15; 23, 2, 5, 16; 24, 2, 4, 28.
)TXT";

struct TypeRow {
    const char* name;
    int deviceCode;
    int id1, id2;
    int transferSize;
    int canIds;
    int tickRate;
    int sources;
    int pins;
    int speedInputs;
};

const TypeRow kRows[kHardwareTypeCount] = {
    {"RQV2", 9, 38, 39, 1024, 2, 1000, 7, 44, 4},
    {"GEX", 12, 9, 10, 512, 2, 20000, 6, 36, 2},
    {"HQV", 10, 38, 39, 1024, 2, 1000, 8, 23, 2},
    {"RQV3", 18, 38, 39, 1024, 2, 1000, 11, 57, 4},
    {"J444", 7, -1, -1, -1, 2, 200, 3, 20, 0},
    {"J412", 7, -1, -1, -1, 2, 200, 2, 20, 0},
    {"KVR", -1, -1, -1, -1, 2, 0, 0, 0, 0},
    {"ZGEX", 22, 9, 10, 512, 2, 20000, 5, 40, 2},
    {"HQV3", 23, 38, 39, 1024, 2, 1000, 10, 31, 4},
    {"BKY", 25, 38, 39, 1024, 2, 1000, 5, 11, 0},
    {"NQV3", 28, 38, 39, 1024, 2, 1000, 10, 31, 4},
};

int TypeByName(const std::string& name)
{
    for (int t = 0; t < kHardwareTypeCount; ++t) {
        if (name == kRows[t].name)
            return t;
    }
    return -1;
}

std::vector<std::string> Split(const std::string& text, const std::string& separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at - start));
        if (at == std::string::npos)
            return parts;
        start = at + separator.size();
    }
}

// "- NAME: body." lines of a listing, by hardware type; continuation lines
// (two blanks) are appended to the line before with a "|" mark.
std::vector<std::string> LinesByType(const char* listing)
{
    std::vector<std::string> bodies(kHardwareTypeCount);
    std::istringstream in(listing);
    std::string line;
    int current = -1;
    const std::regex head(R"(^- (\w+): (.*)\.$)");
    while (std::getline(in, line)) {
        std::smatch m;
        if (std::regex_match(line, m, head)) {
            current = TypeByName(m[1]);
            EXPECT_GE(current, 0) << line;
            if (current >= 0)
                bodies[current] = m[2];
        } else if (!line.empty() && current >= 0) {
            bodies[current] += "|" + line.substr(2, line.size() - 3);
        }
    }
    return bodies;
}

std::string Text(const char* text)
{
    return text ? text : "<null>";
}

TEST(HardwareTypeTable, RecordsExistForTypesZeroToTen)
{
    EXPECT_EQ(GetHardwareInfo(-1), nullptr);
    EXPECT_EQ(GetHardwareInfo(11), nullptr);
    EXPECT_EQ(GetHardwareInfo(-32768), nullptr);
    EXPECT_EQ(GetHardwareInfo(32767), nullptr);
    for (std::int16_t t = 0; t < kHardwareTypeCount; ++t) {
        const HardwareTypeInfo* info = GetHardwareInfo(t);
        ASSERT_NE(info, nullptr) << t;
        EXPECT_EQ(info->Type, t);
    }
}

TEST(HardwareTypeTable, HeaderFieldsOfEveryType)
{
    for (std::int16_t t = 0; t < kHardwareTypeCount; ++t) {
        SCOPED_TRACE(kRows[t].name);
        const HardwareTypeInfo& info = *GetHardwareInfo(t);
        EXPECT_STREQ(info.Name, kRows[t].name);
        EXPECT_EQ(info.DeviceCode, kRows[t].deviceCode);
        EXPECT_EQ(info.Identifiers[0], kRows[t].id1);
        EXPECT_EQ(info.Identifiers[1], kRows[t].id2);
        EXPECT_EQ(info.TransferSize, kRows[t].transferSize);
        EXPECT_EQ(info.CanIdCount, kRows[t].canIds);
        EXPECT_EQ(info.TickRate, kRows[t].tickRate);
        EXPECT_EQ(info.SourceCount, kRows[t].sources);
        EXPECT_EQ(info.PinCount, kRows[t].pins);
        EXPECT_EQ(info.SpeedInputCount, kRows[t].speedInputs);
    }
}

TEST(HardwareTypeTable, SourcesAndMultiplexersAsListed)
{
    const std::vector<std::string> bodies = LinesByType(kSources);
    const std::regex sourceItem(R"re(^(\d+) "([^"]*)" (\d+), (\d+), (\d+), (\d+), (\d+)$)re");
    const std::regex muxItem(R"re(^(\d+) "([^"]*)" (\d+), (\d+), (\d+)$)re");
    for (int t = 0; t < kHardwareTypeCount; ++t) {
        SCOPED_TRACE(kRows[t].name);
        const HardwareTypeInfo& info = *GetHardwareInfo(static_cast<std::int16_t>(t));
        const std::vector<std::string> blocks = Split(bodies[t], "|");
        int sources = 0;
        if (blocks[0] != "none") {
            for (const std::string& item : Split(blocks[0], "; ")) {
                std::smatch m;
                ASSERT_TRUE(std::regex_match(item, m, sourceItem)) << item;
                const int s = std::stoi(m[1]);
                ASSERT_EQ(s, sources);
                const HardwareSourceInfo& source = info.Sources[s];
                EXPECT_EQ(Text(source.Name), m[2].str());
                EXPECT_EQ(source.TickDivider, std::stoi(m[3]));
                EXPECT_EQ(source.Multiplexed, std::stoi(m[4]));
                EXPECT_EQ(source.Start, std::stoi(m[5]));
                EXPECT_EQ(source.Count, std::stoi(m[6]));
                EXPECT_EQ(source.PinGroupId, std::stoi(m[7]));
                ++sources;
            }
        }
        EXPECT_EQ(sources, info.SourceCount);
        for (int s = sources; s < kMaxHardwareSources; ++s) {
            EXPECT_EQ(info.Sources[s].Name, nullptr);
            EXPECT_EQ(info.Sources[s].Count, 0);
        }
        int muxes = 0;
        if (blocks.size() > 1) {
            ASSERT_EQ(blocks[1].rfind("Multiplexers: ", 0), 0u);
            for (const std::string& item : Split(blocks[1].substr(14), "; ")) {
                std::smatch m;
                ASSERT_TRUE(std::regex_match(item, m, muxItem)) << item;
                ASSERT_EQ(std::stoi(m[1]), muxes);
                const HardwareMuxInfo& mux = info.Multiplexers[muxes];
                EXPECT_EQ(Text(mux.Name), m[2].str());
                EXPECT_EQ(mux.Source, std::stoi(m[3]));
                EXPECT_EQ(mux.FirstPin, std::stoi(m[4]));
                EXPECT_EQ(mux.PinCount, std::stoi(m[5]));
                ++muxes;
            }
        }
        for (int x = muxes; x < kMaxHardwareMultiplexers; ++x) {
            EXPECT_EQ(info.Multiplexers[x].Name, nullptr);
            EXPECT_EQ(info.Multiplexers[x].PinCount, 0);
        }
    }
}

TEST(HardwareTypeTable, PinsAsListed)
{
    const std::vector<std::string> bodies = LinesByType(kPins);
    const std::regex sourceHead(R"(^source (\d+): (.*)$)");
    const std::regex pinItem(R"(^(\d+) (.+?) \[([^\]]*)\]:(\d+)(\*?)$)");
    for (int t = 0; t < kHardwareTypeCount; ++t) {
        SCOPED_TRACE(kRows[t].name);
        const HardwareTypeInfo& info = *GetHardwareInfo(static_cast<std::int16_t>(t));
        int pins = 0;
        if (bodies[t] != "none") {
            for (const std::string& group : Split(bodies[t], "; ")) {
                std::smatch head;
                ASSERT_TRUE(std::regex_match(group, head, sourceHead)) << group;
                const int source = std::stoi(head[1]);
                for (const std::string& item : Split(head[2], ", ")) {
                    std::smatch m;
                    ASSERT_TRUE(std::regex_match(item, m, pinItem)) << item;
                    ASSERT_EQ(std::stoi(m[1]), pins);
                    const HardwarePinInfo& pin = info.Pins[pins];
                    EXPECT_EQ(Text(pin.Name), m[2] == "-" ? std::string("<null>") : m[2].str()) << item;
                    EXPECT_EQ(Text(pin.Connector), m[3].str()) << item;
                    EXPECT_EQ(pin.Source, source) << item;
                    EXPECT_EQ(pin.HardwareChannel, std::stoi(m[4])) << item;
                    EXPECT_EQ(pin.Hidden, m[5].length() ? 1 : 0) << item;
                    ++pins;
                }
            }
        }
        EXPECT_EQ(pins, info.PinCount);
        for (int p = pins; p < kMaxHardwarePins; ++p) {
            EXPECT_EQ(info.Pins[p].Name, nullptr);
            EXPECT_EQ(info.Pins[p].Connector, nullptr);
        }
    }
}

TEST(HardwareTypeTable, InternalSensorsAsListed)
{
    const std::vector<std::string> bodies = LinesByType(kInternal);
    for (int t = 0; t < kHardwareTypeCount; ++t) {
        SCOPED_TRACE(kRows[t].name);
        const HardwareTypeInfo& info = *GetHardwareInfo(static_cast<std::int16_t>(t));
        int entries = 0;
        if (bodies[t] != "none") {
            for (const std::string& item : Split(bodies[t], "; ")) {
                const std::vector<std::string> fields = Split(item, ", ");
                ASSERT_EQ(fields.size(), 4u) << item;
                const HardwareInternalChannelInfo& entry = info.InternalChannels[entries];
                EXPECT_EQ(entry.PinIndex, std::stoi(fields[0]));
                EXPECT_EQ(entry.Kind, std::stoi(fields[1]));
                EXPECT_EQ(entry.Key, std::stoi(fields[2]));
                const std::vector<std::string> ids = Split(fields[3], " ");
                for (int i = 0; i < kInternalChannelIdsPerEntry; ++i)
                    EXPECT_EQ(entry.ChannelIds[i], i < static_cast<int>(ids.size()) ? std::stoi(ids[i]) : 0);
                ++entries;
            }
        }
        for (int e = entries; e < kMaxInternalChannels; ++e) {
            const HardwareInternalChannelInfo& entry = info.InternalChannels[e];
            EXPECT_EQ(entry.PinIndex | entry.Kind | entry.Key, 0);
            for (std::int16_t id : entry.ChannelIds)
                EXPECT_EQ(id, 0);
        }
    }
}

// The table's own consistency rules: what the hardware description check
// verifies of every record.
TEST(HardwareTypeTable, EveryRecordKeepsTheTableInvariants)
{
    for (std::int16_t t = 0; t < kHardwareTypeCount; ++t) {
        SCOPED_TRACE(kRows[t].name);
        const HardwareTypeInfo& info = *GetHardwareInfo(t);
        ASSERT_LE(info.SourceCount, kMaxHardwareSources);
        ASSERT_LE(info.PinCount, kMaxHardwarePins);
        EXPECT_TRUE(info.CanIdCount == 2 || info.CanIdCount == 4);
        EXPECT_EQ(info.TickRate % 50, 0);
        int pin = 0;
        int mux = 0;
        int speedInputs = 0;
        for (int s = 0; s < info.SourceCount; ++s) {
            const HardwareSourceInfo& source = info.Sources[s];
            if (source.TickDivider != 0) {
                EXPECT_EQ((info.TickRate / 50) % source.TickDivider, 0) << s;
            }
            const int first = pin;
            if (source.Multiplexed) {
                EXPECT_EQ(source.Start, mux) << s;
                for (int m = 0; m < source.Count; ++m, ++mux) {
                    const HardwareMuxInfo& entry = info.Multiplexers[mux];
                    EXPECT_EQ(entry.Source, s);
                    EXPECT_EQ(entry.FirstPin, pin);
                    ASSERT_GT(entry.PinCount, 0);
                    const int divided = source.TickDivider ? info.TickRate / source.TickDivider : info.TickRate;
                    EXPECT_EQ(divided % entry.PinCount, 0);
                    pin += entry.PinCount;
                }
            } else {
                EXPECT_EQ(source.Start, pin) << s;
                pin += source.Count;
            }
            for (int p = first; p < pin; ++p)
                EXPECT_EQ(info.Pins[p].Source, s) << p;
            const int group = source.PinGroupId;
            if (group == 5 || group == 12 || group == 13 || group == 15 || group == 26 || group == 30)
                speedInputs += pin - first;
        }
        EXPECT_EQ(pin, info.PinCount);
        EXPECT_EQ(speedInputs, info.SpeedInputCount);
    }
}

TEST(HardwareTypeTable, RecordsTheDocumentationSinglesOut)
{
    const HardwareTypeInfo& kvr = *GetHardwareInfo(6);
    EXPECT_EQ(kvr.SourceCount, 0);
    EXPECT_EQ(kvr.PinCount, 0);

    const HardwareTypeInfo& rqv3 = *GetHardwareInfo(3);
    EXPECT_EQ(rqv3.SourceCount, kMaxHardwareSources);
    EXPECT_EQ(rqv3.PinCount, kMaxHardwarePins);
    std::vector<int> hidden;
    for (int p = 0; p < rqv3.PinCount; ++p) {
        if (rqv3.Pins[p].Hidden)
            hidden.push_back(p);
    }
    EXPECT_EQ(hidden, (std::vector<int> {26, 32}));

    const HardwareTypeInfo& zgex = *GetHardwareInfo(7);
    int unnamed = 0;
    for (int p = 0; p < zgex.PinCount; ++p) {
        if (!zgex.Pins[p].Name) {
            ++unnamed;
            EXPECT_STREQ(zgex.Pins[p].Connector, "");
            EXPECT_EQ(zgex.Pins[p].Hidden, 1);
        }
    }
    EXPECT_EQ(unnamed, 4);

    const HardwareTypeInfo& nqv3 = *GetHardwareInfo(10);
    int nqv3Hidden = 0;
    for (int p = 0; p < nqv3.PinCount; ++p)
        nqv3Hidden += nqv3.Pins[p].Hidden;
    EXPECT_EQ(nqv3Hidden, 13);
}

TEST(HardwareTypeTable, TypeNamesAndKinds)
{
    struct Case {
        std::int16_t type;
        const char* name;
        const char* displayModuleName;
        bool dashLogger;
        bool expander;
    };
    const Case cases[] = {
        {0, "RQV2", "RQV2", true, false},   {1, "GEX", "GEX", false, false},
        {2, "HQV", "HQV", true, false},     {3, "RQV3", "R480", true, false},
        {4, "J444", "J444", false, true},   {5, "J412", "J412", false, true},
        {6, "KVR", "KVR", false, false},    {7, "ZGEX", "ZGEX", false, false},
        {8, "HQV3", "HQV3", true, false},   {9, "BKY", "BKY", false, false},
        {10, "NQV3", "R420", true, false},  {11, "<UNKNOWN>", "<UNKNOWN>", false, false},
        {-1, "<UNKNOWN>", "<UNKNOWN>", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        DisplayModuleMode = false;
        EXPECT_STREQ(GetHardwareTypeName(c.type), c.name);
        DisplayModuleMode = true;
        EXPECT_STREQ(GetHardwareTypeName(c.type), c.displayModuleName);
        DisplayModuleMode = false;
        EXPECT_EQ(IsDashLoggerDeviceType(c.type), c.dashLogger);
        EXPECT_EQ(IsExpanderDeviceType(c.type), c.expander);
    }
}

TEST(HardwareTypeTable, ReportedDeviceCodesNameTheFirstMatchingType)
{
    EXPECT_EQ(FindHardwareTypeByDeviceCode(7), 4); // J444 and J412 share it
    EXPECT_EQ(FindHardwareTypeByDeviceCode(18), 3);
    EXPECT_EQ(FindHardwareTypeByDeviceCode(28), 10);
    EXPECT_EQ(FindHardwareTypeByDeviceCode(9), 0);
    EXPECT_EQ(FindHardwareTypeByDeviceCode(-1), 6);
    EXPECT_EQ(FindHardwareTypeByDeviceCode(99), -1);
}

TEST(HardwareTypeTable, PinSampleRates)
{
    struct Case {
        std::int16_t type;
        int pin;
        int rate;
    };
    const Case cases[] = {
        {0, 0, 1000},  // RQV2 source 0, divider 0
        {0, 8, 500},   // RQV2 source 1: 1000 / 2
        {0, 40, 100},  // RQV2 speed: 1000 / 10
        {1, 0, 20000}, // GEX fast source
        {1, 8, 1000},  // GEX differential: 20000 / 5 / 4
        {1, 16, 500},  // GEX high resolution: 20000 / 5 / 8
        {1, 24, 2000}, // GEX special: 20000 / 5 / 2
        {1, 33, 500},  // GEX internal, last pin of its multiplexer
        {1, 34, 100},  // GEX speed: 20000 / 200
        {7, 30, 100},  // ZGEX internal: 20000 / 20 / 10
        {4, 19, 200},  // J444 digital
        {3, 56, 100},  // RQV3 speed
        {3, 57, 0},    // beyond the pins
        {6, 0, 0},     // KVR has none
        {0, -1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetPinSampleRate(*GetHardwareInfo(c.type), c.pin), c.rate) << c.type << " " << c.pin;
}

TEST(HardwareTypeTable, InternalChannelIdsByKey)
{
    EXPECT_EQ(CollectInternalChannelIds(GetHardwareInfo(1), 1),
              (std::vector<std::int16_t> {7682, 7683, 7684, 7685, 7686, 7687, 7688, 7689}));
    EXPECT_EQ(CollectInternalChannelIds(GetHardwareInfo(3), 2), (std::vector<std::int16_t> {270}));
    EXPECT_EQ(CollectInternalChannelIds(GetHardwareInfo(3), 5), (std::vector<std::int16_t> {16}));
    EXPECT_TRUE(CollectInternalChannelIds(GetHardwareInfo(4), 1).empty());
    EXPECT_TRUE(CollectInternalChannelIds(GetHardwareInfo(3), 0).empty()); // unused entries carry key 0
    EXPECT_TRUE(CollectInternalChannelIds(nullptr, 1).empty());
}

} // namespace
