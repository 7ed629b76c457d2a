#include "app/dialogs/function_password.h"

#include "app/dialogs/enter_send_password.h"
#include "app/dialogs/error_handler.h"
#include "comms/dash_comms.h"
#include "foundation/crc.h"
#include "foundation/prompt.h"
#include "platform/exception.h"

#include <QApplication>
#include <QWidget>

#include <cctype>

namespace {

// The logger's comms over the current connection.
class CDashCommsWriter : public IDeviceMemoryWriter {
public:
    CDashCommsWriter() : m_comms(kDashCommsInteractive, nullptr, {}) {}
    void WriteSwapped(const std::uint8_t* data, int count, int area, int offset) override
    {
        m_comms.WriteSwapped(data, count, area, static_cast<std::uint32_t>(offset));
    }

private:
    CDashComms m_comms;
};


int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

QString ActiveWindowCaption()
{
    const QWidget* active = QApplication::activeWindow();
    return active ? active->windowTitle() : QString();
}

} // namespace

FunctionPasswordTable FunctionPasswordTable::FromBytes(const std::uint8_t* data, std::size_t count)
{
    if (!data || count != kFunctionPasswordTableBytes)
        throw Exception("The password table read from the device has the wrong size.");
    FunctionPasswordTable table;
    for (std::size_t i = 0; i < table.Words.size(); ++i) {
        const std::uint8_t* p = data + 4 * i;
        table.Words[i] = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16
            | std::uint32_t(p[3]) << 24;
    }
    return table;
}

std::array<std::uint8_t, kFunctionPasswordTableBytes> FunctionPasswordTable::ToBytes() const
{
    std::array<std::uint8_t, kFunctionPasswordTableBytes> bytes{};
    for (std::size_t i = 0; i < Words.size(); ++i) {
        for (int b = 0; b < 4; ++b)
            bytes[4 * i + b] = std::uint8_t(Words[i] >> (8 * b));
    }
    return bytes;
}

std::uint32_t FunctionPasswordHash(const std::string& password)
{
    if (password.empty())
        return 0;
    const std::uint32_t crc = CalcCrc32(password.data(), static_cast<int>(password.size()));
    return crc == 0 ? 1 : crc;
}

bool IsPasswordTableValid(const FunctionPasswordTable& table)
{
    return table.Words[0] == kFunctionPasswordMarkerFirst
        && table.Words[31] == kFunctionPasswordMarkerLast;
}

bool IsFunctionPasswordSet(int index, const FunctionPasswordTable& table)
{
    if (index < 0 || index >= kFunctionPasswordCount || !IsPasswordTableValid(table))
        return false;
    return table.Words[index + 1] != 0;
}

void SetFunctionPassword(int index, const std::string& password, FunctionPasswordTable& table)
{
    if (index < 0 || index >= kFunctionPasswordCount)
        throw Exception("There is no device function with password number " + std::to_string(index)
                        + ".");
    table.Words[0] = kFunctionPasswordMarkerFirst;
    table.Words[31] = kFunctionPasswordMarkerLast;
    table.Words[index + 1] = FunctionPasswordHash(password);
}

std::string DefaultFunctionPasswordPrompt(int index)
{
    switch (index) {
    case kFunctionSendConfiguration:
        return std::string("Enter password to Send a Configuration to the ") + "KVR";
    case kFunctionEngineLog: return "Enter password to Change Engine Log contents or settings";
    case kFunctionClearLoggingMemory: return "Enter password to Clear Logging Memory";
    case kFunctionDisplaySettings: return "Enter password to change the Display settings";
    case kFunctionCommsSettings: return "Enter password to change the Communication settings";
    case kFunctionReadConfiguration:
        return std::string("Enter password to Read a Configuration from the ") + "KVR";
    case kFunctionDiagnosticLog:
        return "Enter password to change the Diagnostic Log contents or settings";
    default: return std::string();
    }
}

int FunctionOverrideSlot(int index)
{
    if (index < 0 || index >= kFunctionPasswordCount)
        return -1;
    return kFirstOverrideSlot + index;
}

std::unique_ptr<IDeviceMemoryWriter> MakeCurrentConnectionWriter()
{
    return std::make_unique<CDashCommsWriter>();
}

bool TryPasswordOverrideCode(const std::string& entered, int slot, IDeviceMemoryWriter* comms,
                             const DeviceMemoryWriterFactory& makeWriter)
{
    std::string code;
    for (char c : entered) {
        if (!std::isspace(static_cast<unsigned char>(c)) && c != '-')
            code += c;
    }
    if (code.size() != 10)
        return false;

    std::uint32_t value = 0;
    for (int i = 0; i < 8; ++i) {
        const int digit = HexDigitValue(code[i]);
        if (digit < 0)
            return false;
        value = value << 4 | std::uint32_t(digit);
    }
    int check = 0;
    for (int i = 8; i < 10; ++i) {
        const int digit = HexDigitValue(code[i]);
        if (digit < 0)
            break;
        check = check << 4 | digit;
    }
    if (check != slot + kOverrideCodeSlotOffset)
        return false;

    const std::uint8_t bytes[4] = {std::uint8_t(value), std::uint8_t(value >> 8),
                                   std::uint8_t(value >> 16), std::uint8_t(value >> 24)};
    try {
        std::unique_ptr<IDeviceMemoryWriter> own;
        if (!comms) {
            own = makeWriter();
            comms = own.get();
        }
        if (!comms)
            return false;
        comms->WriteSwapped(bytes, 4, kOverrideSlotArea, 4 * slot);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool CheckFunctionPassword(int index, const FunctionPasswordTable& table, std::int32_t tries,
                           IDeviceMemoryWriter* comms, const std::string& prompt,
                           bool allowOverride)
{
    if (!IsFunctionPasswordSet(index, table))
        return true;

    const std::string shown = prompt.empty() ? DefaultFunctionPasswordPrompt(index) : prompt;
    // Unattended runs have nobody to ask: a locked function stays locked.
    if (IsQuietErrors()) {
        AddQuietMessage(QString::fromStdString(shown) +
                        QStringLiteral("\nThe operation cannot be performed without the correct password."));
        return false;
    }
    const int slot = FunctionOverrideSlot(index);
    const std::uint32_t expected = table.Words[index + 1];
    // Taken before the first dialog: once one closes, the window it gives
    // the activation back to is only active some events later.
    const QString caption = ActiveWindowCaption();

    do {
        bool passed = false;
        {
            TFormEnterSendPassword dialog(nullptr, shown);
            if (dialog.exec() != QDialog::Accepted)
                return false;
            passed = FunctionPasswordHash(dialog.GetPassword()) == expected;
            if (!passed && allowOverride && slot >= 0)
                passed = TryPasswordOverrideCode(dialog.GetPassword(), slot, comms);
        }
        if (passed)
            return true;
        --tries;
        QString text = "The password entered does not match.\n";
        if (tries <= 0)
            text += "The operation cannot be performed without the correct password.";
        ShowMessageBox(text, caption, MB_OK | MB_ICONINFORMATION);
    } while (tries > 0);
    return false;
}

void CCommsMemoryWriter::WriteSwapped(const std::uint8_t* data, int count, int area, int offset)
{
    m_comms.WriteSwapped(data, count, area, static_cast<std::uint32_t>(offset));
}

bool CheckDeviceFunctionPassword(int index, const std::uint8_t* table, CDeviceComms& comms)
{
    CCommsMemoryWriter writer(comms);
    return CheckFunctionPassword(index, FunctionPasswordTable::FromBytes(table, kFunctionPasswordTableBytes), 3,
                                 &writer, std::string(), true);
}
