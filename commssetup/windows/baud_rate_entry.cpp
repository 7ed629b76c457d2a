/*
 * Reads, fills and explains a baud rate box. ReadBaudRateEntry turns the text into a rate and
 * never yields zero, which ShowActualBaudRate depends on when it divides by the rate. Both the
 * box's text and the returned value are corrected together, so they agree after a bad entry.
 */
#include "commssetup/windows/baud_rate_entry.h"

#include "foundation/device_family.h"
#include "foundation/prompt.h"
#include "foundation/vclfunc.h"
#include "platform/integer_text.h"

#include <QComboBox>
#include <QLabel>

const std::uint32_t kStandardBaudRates[kStandardBaudRateCount] = {1200,  2400,  4800,  8192,  9600,  10472,
                                                                    19200, 31250, 38400, 57600, 115200};

bool ReadBaudRateEntry(QComboBox& combo, std::uint32_t& baud, bool report)
{
    const QString text = combo.currentText();
    // "9600 baud" is read as 9600; a leading blank leaves an empty text to parse.
    const QString number = text.section(QLatin1Char(' '), 0, 0);
    bool valid = true;
    std::uint32_t rate = kLowestBaudRate;
    try {
        // Compared unsigned: a negative rate is above the limit too.
        rate = static_cast<std::uint32_t>(StrToInt(number.toStdString()));
        // Only zero and rates above the highest are corrected: 300 is kept although it is below
        // kLowestBaudRate, and -1 becomes 4294967295 and so 230400.
        if (rate == 0) {
            rate = kLowestBaudRate;
            valid = false;
        } else if (rate > kHighestBaudRate) {
            rate = kHighestBaudRate;
            valid = false;
        }
    } catch (const Exception&) {
        rate = kLowestBaudRate;
        valid = false;
    }
    if (!valid) {
        if (report)
            ShowMessageBox(QStringLiteral("'") + text + QStringLiteral("' is not a valid entry for baud rate."),
                           QStringLiteral("Invalid Baud Rate"), MB_OK | MB_ICONINFORMATION);
        combo.setEditText(QString::number(rate));
    }
    baud = rate;
    return true;
}

void FillBaudRateList(QComboBox& combo, std::uint32_t baud)
{
    combo.clear();
    for (std::uint32_t rate : kStandardBaudRates)
        combo.addItem(QString::number(rate), static_cast<int>(rate));
    if (baud == 0) {
        combo.setCurrentIndex(0);
        return;
    }
    int found = -1;
    for (int i = 0; i < combo.count(); ++i)
        if (combo.itemData(i, kItemObjectRole).toUInt() == baud)
            found = i;
    if (found >= 0) {
        combo.setCurrentIndex(found);
    } else {
        // The selection is cleared first, because changing the index of an editable box also
        // replaces its text.
        combo.setCurrentIndex(-1);
        combo.setEditText(QString::number(baud));
    }
}

void ShowActualBaudRate(int portIndex, QComboBox& combo, QLabel& label)
{
    label.clear();
    const DeviceFamilyInfo& device = GetDeviceDefinition();
    if (portIndex < 0 || portIndex >= static_cast<int>(device.PortCount))
        return;
    std::uint32_t baud = 0;
    // Even without a report this rewrites a bad entry in the box.
    ReadBaudRateEntry(combo, baud, false);
    const std::uint32_t clock = device.Ports[portIndex].Clock;
    // Rounds clock / baud to the nearest whole divisor, an exact half going down. A clock of
    // 1000000 and a rate of 115200 give 1057599 / 115200 = 9, and so an actual rate of 111111. The
    // divisor is 0 when the clock is too slow for the rate, and the label then stays blank.
    const std::uint32_t divisor = (clock + baud / 2 - 1) / baud;
    if (divisor != 0)
        label.setText(QStringLiteral("Actual : ") + QString::number(clock / divisor));
}
