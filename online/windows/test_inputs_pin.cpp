/*
 * Turns input pins and raw readings into the texts of the input test list and orders its rows. A
 * row works out its slot in the shared reading table once, at construction, and reads that slot
 * again at each request for its value, so new readings appear without touching the row. The
 * conversion itself needs only a pin and a number and works without a row. Sorting uses the rows'
 * own text getters.
 */
#include "online/windows/test_inputs_pin.h"

#include "calibration/measurement_methods.h"
#include "calibration/pin_helpers.h"
#include "calibration/test_input_value.h"
#include "device/device_pin.h"
#include "device/quarn_device.h"

#include <algorithm>
#include <cctype>
#include <cstring>

CTestInputsGexnetPin::CTestInputsGexnetPin(IInputPin* pin, const std::vector<std::int32_t>* raw)
    : m_pin(pin), m_device(pin ? pin->GetDevice() : nullptr), m_index(0), m_raw(raw)
{
    // Each device has a block of 57 slots, laid out by tree position: position 2 and pin index 5
    // give 2 * 57 + 5 = 119. A pin without a device is counted in block 0.
    if (m_pin)
        m_index = (m_device ? m_device->GetTreePosition() : 0) * RawReadingsPerDevice + m_pin->GetIndex();
}

std::string CTestInputsGexnetPin::GetDeviceText() const
{
    return m_device ? m_device->GetDisplayText() : std::string();
}

std::string CTestInputsGexnetPin::GetPinNumberText() const
{
    return m_pin ? m_pin->GetConnectorPin() : std::string();
}

std::string CTestInputsGexnetPin::GetDescription() const
{
    return m_pin ? m_pin->GetPinName() : std::string();
}

bool CTestInputsGexnetPin::IsShown() const
{
    return m_pin && m_pin->GetIsVisible();
}

std::string CTestInputsGexnetPin::GetValueText() const
{
    if (!m_pin)
        return "N/A";
    // With no table, or an index outside it, the reading is taken as 0 and still passes through
    // the range check and conversion.
    const bool inTable = m_raw && m_index >= 0 && static_cast<std::size_t>(m_index) < m_raw->size();
    return TestInputValueText(m_pin, inTable ? (*m_raw)[static_cast<std::size_t>(m_index)] : 0);
}

std::string CTestInputsGexnetPin::GetChannelText() const
{
    if (!m_pin || m_pin->GetChannelId() == 0)
        return std::string();
    return GetPinChannelText(m_pin);
}

std::string TestInputValueText(const IInputPin* pin, std::int32_t raw)
{
    if (!pin || !pin->IsAnalog() || pin->GetMethod() == method::kOff)
        return "N/A";
    // A reading outside the input's own span is none that the pin can give:
    // the slot of a device the logger does not have, shown as unreadable
    // rather than converted into an impossible value.
    CGexnetAVPinParameters range;
    // The two limits may come in either order, hence min and max: limits of 5000 and 0 accept 0 to
    // 5000.
    if (GetInputPinRange(pin, range) &&
        (raw < std::min(range.DeviceMin, range.DeviceMax) || raw > std::max(range.DeviceMin, range.DeviceMax)))
        return "N/A";
    double value = 0.0;
    if (GetTestInputValue(pin, raw, value))
        return GetTestInputUnits(pin).ValueToText(value, true);
    // Tried only after the conversion fails, so a logic pin that converts is shown with its units
    // instead.
    if (pin->GetMethod() == method::kLogic)
        return std::to_string(raw);
    return "N/A";
}

namespace {

// The leading decimal integer and where it ends; false without one.
bool LeadingNumber(const std::string& text, long long& number, std::size_t& end)
{
    end = 0;
    number = 0;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) {
        // Digits stop being added once the number reaches 2^50, which keeps the last
        // multiplication by ten well inside a long long. The loop still walks over the remaining
        // digits, so that end lies behind the whole run.
        if (number < (1LL << 50))
            number = number * 10 + (text[end] - '0');
        ++end;
    }
    return end > 0;
}

int CompareBytes(const std::string& a, std::size_t from_a, const std::string& b, std::size_t from_b)
{
    const int order = a.compare(from_a, std::string::npos, b, from_b, std::string::npos);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

} // namespace

int CompareTestInputsText(const std::string& a, const std::string& b)
{
    long long na = 0;
    long long nb = 0;
    std::size_t ea = 0;
    std::size_t eb = 0;
    if (LeadingNumber(a, na, ea) && LeadingNumber(b, nb, eb)) {
        // Numbers decide first, so "9 A" sorts before "10 A"; with equal numbers the rest decides,
        // so "2a" sorts before "2b". Leading zeros do not count: "07" and "7" compare as 0.
        if (na != nb)
            return na < nb ? -1 : 1;
        return CompareBytes(a, ea, b, eb);
    }
    // One text without a leading digit is enough to compare the pair byte by byte.
    return CompareBytes(a, 0, b, 0);
}

bool TestInputsPinLess(const ITestInputsPin& a, const ITestInputsPin& b, int column)
{
    using Key = std::string (ITestInputsPin::*)() const;
    static const Key keys[3][3] = {
        {&ITestInputsPin::GetDeviceText, &ITestInputsPin::GetDescription, &ITestInputsPin::GetPinNumberText},
        {&ITestInputsPin::GetPinNumberText, &ITestInputsPin::GetDeviceText, &ITestInputsPin::GetDescription},
        {&ITestInputsPin::GetDescription, &ITestInputsPin::GetDeviceText, &ITestInputsPin::GetPinNumberText},
    };
    if (column < 0 || column > 2)
        return false;
    // The clicked column's own text is the first key and the other two break ties. Rows equal in
    // all three give false both ways, as a sort predicate must.
    for (const Key key : keys[column]) {
        const std::string ta = (a.*key)();
        const std::string tb = (b.*key)();
        // The first key whose texts differ decides.
        if (ta != tb)
            return CompareTestInputsText(ta, tb) < 0;
    }
    return false;
}
