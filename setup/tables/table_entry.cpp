/*
 * Looks up channel units, turns raw 16-bit values into text and back, hands a table's output
 * channel over after a load, and runs the table file dialogs. Failures become plain results: unit
 * conversion errors turn into an empty text or 0, file errors into a message box and false. The
 * functions keep no state of their own; the output channel bookkeeping lives in the configuration
 * passed in.
 */
#include "setup/tables/table_entry.h"

#include "app/dialogs/dialog_seam.h"
#include "app/files/file_dialogs.h"
#include "channels/dictionary/channel_list.h"
#include "config/config_file_save.h"
#include "config/document/device_config_helper.h"
#include "device/device_config.h"
#include "foundation/file_open.h"
#include "foundation/grid_helpers.h"
#include "foundation/named_directories.h"
#include "foundation/prompt.h"
#include "platform/exception.h"

namespace table_entry {

// On false, units is left as the caller had it, so a default set beforehand survives.
bool ChannelUnits(const CDeviceConfig* config, std::int16_t id, DisplayUnits& units)
{
    const ChannelList* channels = config != nullptr ? config->GetChannelList() : nullptr;
    CHANNEL_LIST_ENTRY channel {};
    if (id <= 0 || channels == nullptr || !channels->TryGetChannel(id, channel))
        return false;
    units = DisplayUnits(channel.DataType, channel.Units, channel.DecimalExponent, -1);
    return true;
}

// With current 12 and a loaded 30 that is already made elsewhere, 12 is released, loaded becomes
// 0, units takes those of 30 and the result is true. If 30 is free, it is registered, units stays
// untouched and the result is false, so false does not mean that the load failed.
bool TakeLoadedOutput(CDeviceConfig* config, std::int16_t current, std::int16_t& loaded, DisplayUnits& units)
{
    if (config == nullptr)
        return false;
    // Released before the check below, so that a file naming the current channel is not judged
    // while this table still holds it.
    config->RemoveIdent(current);
    CDeviceConfigHelper* helper = config->GetHelper();
    if (loaded > 0 && helper != nullptr && helper->IsChannelAvailable(loaded)) {
        const bool known = ChannelUnits(config, loaded, units);
        loaded = 0;
        return known;
    }
    config->AddIdent(loaded);
    return false;
}

QString RawText(const DisplayUnits& units, std::int16_t raw, bool withAbbreviation)
{
    try {
        return QString::fromStdString(units.Raw16ToText(raw, withAbbreviation));
    } catch (const Exception&) {
        return QString();
    }
}

std::int16_t RawValue(const DisplayUnits& units, const QString& text)
{
    try {
        return units.TextToRaw16(text.trimmed().toStdString());
    } catch (const Exception&) {
        return 0;
    }
}

QString TrimmedCell(const QTableWidget& grid, int column, int row)
{
    return GetGridCell(grid, column, row).trimmed();
}

QString RowName(int number)
{
    return QString::asprintf("Row %d", number);
}

namespace {

void TellFailure(QWidget* window, const Exception& failure)
{
    ShowMessageBox(failure.Message(), window->windowTitle(), MB_OK | MB_ICONERROR);
}

} // namespace

bool LoadTableFile(QWidget* window, const char* type, const char* extension,
                   const std::function<void(std::istream&)>& read)
{
    CQrnOpenDialog dialog(window, QString::fromLatin1(type), OldAuxiliaryTablesDir, AuxiliaryTablesDir, extension);
    if (ExecDialog(dialog) != QDialog::Accepted || dialog.FileName.empty())
        return false;
    // Cancelling returned false above without a message. Here a throw midway through read also
    // gives false, but whatever read had already changed stays changed.
    try {
        const std::unique_ptr<std::istream> in = OpenFileForRead(dialog.FileName);
        read(*in);
        return true;
    } catch (const Exception& failure) {
        TellFailure(window, failure);
        return false;
    }
}

bool SaveTableFile(QWidget* window, const char* type, const char* extension,
                   const std::function<void(std::ostream&)>& write)
{
    CQrnSaveDialog dialog(window, QString::fromLatin1(type), OldAuxiliaryTablesDir, AuxiliaryTablesDir, extension);
    if (ExecDialog(dialog) != QDialog::Accepted || dialog.FileName.empty())
        return false;
    try {
        SaveConfigFileAtomically(dialog.FileName, write);
        return true;
    } catch (const Exception& failure) {
        TellFailure(window, failure);
        return false;
    }
}

} // namespace table_entry
