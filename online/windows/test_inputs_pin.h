#pragma once

#include <cstdint>
#include <string>
#include <vector>

class IInputPin;
class IQuarnDevice;

// One row of the input test list.
class ITestInputsPin {
public:
    virtual std::string GetDeviceText() const = 0;
    virtual std::string GetPinNumberText() const = 0;
    virtual std::string GetDescription() const = 0;
    virtual bool IsShown() const = 0;
    virtual std::string GetValueText() const = 0;
    virtual std::string GetChannelText() const = 0;
    virtual void Release() = 0;

protected:
    virtual ~ITestInputsPin() = default;
};

// An input pin of a device of the configuration, read from its slot of the
// window's raw reading table.
class CTestInputsGexnetPin : public ITestInputsPin {
public:
    static constexpr int RawReadingsPerDevice = 57;

    // The pin and the table are not owned; the table outlives the row.
    CTestInputsGexnetPin(IInputPin* pin, const std::vector<std::int32_t>* raw);

    std::string GetDeviceText() const override;
    std::string GetPinNumberText() const override;
    std::string GetDescription() const override;
    bool IsShown() const override;
    std::string GetValueText() const override;
    std::string GetChannelText() const override;
    void Release() override { delete this; }

    std::int32_t GetRawIndex() const { return m_index; }

private:
    IInputPin* m_pin;
    IQuarnDevice* m_device;
    std::int32_t m_index;
    const std::vector<std::int32_t>* m_raw;
};

// The text of a raw reading of the pin: engineering value and units, a logic
// pin's reading itself, else "N/A".
std::string TestInputValueText(const IInputPin* pin, std::int32_t raw);

// The list's sort: by the column's three keys, a leading decimal number
// compared as a number. Columns other than 0 to 2 give no order.
bool TestInputsPinLess(const ITestInputsPin& a, const ITestInputsPin& b, int column);
// Two key texts: negative, zero or positive.
int CompareTestInputsText(const std::string& a, const std::string& b);
