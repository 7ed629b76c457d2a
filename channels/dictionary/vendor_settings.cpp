/*
 * Reads and writes string settings in the registry, looking in the user's key before the
 * machine's. An empty user value counts as missing, so writing an empty text brings a machine-wide
 * value back into effect instead of hiding it.
 */
#include "channels/dictionary/vendor_settings.h"

#include "foundation/registry_keys.h"
#include "platform/ansi_text.h"

std::string ReadVendorSetting(const std::string& valueName)
{
    const QString name = AnsiToUnicode(valueName);
    QString value;
    {
        TRegistry reg;
        OpenVendorUserKey(reg);
        if (reg.ValueExists(name))
            value = reg.ReadString(name);
        reg.CloseKey();
    }
    // A value never assigned is empty as well, so missing and blank settings take the same path.
    if (value.isEmpty()) {
        TRegistry reg;
        bool opened = true;
        try {
            OpenVendorMachineKey(reg);
        } catch (const Exception&) {
            // Nothing was installed machine-wide.
            opened = false;
        }
        if (opened && reg.ValueExists(name))
            value = reg.ReadString(name);
    }
    return UnicodeToAnsi(value);
}

void WriteVendorSetting(const std::string& valueName, const std::string& text)
{
    TRegistry reg;
    OpenVendorUserKey(reg);
    reg.WriteString(AnsiToUnicode(valueName), AnsiToUnicode(text));
}
