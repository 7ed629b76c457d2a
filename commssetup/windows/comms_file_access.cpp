/*
 * Loads and saves comms templates as files, serial or CAN, through a filer obtained from the
 * configuration's helper. Load and save both get the filer first, then ask for a file name, and
 * only then touch the caller's record. Which kind is meant follows from the rs232 pointer:
 * non-null means serial, otherwise the CAN record is used. Failures while reading end in a message
 * box and false, while a file that cannot be opened for writing throws.
 */
#include "commssetup/windows/comms_file_access.h"

#include "app/dialogs/dialog_seam.h"
#include "app/files/file_dialogs.h"
#include "commssetup/device_comms_filer.h"
#include "config/document/device_config_helper.h"
#include "device/device_config.h"
#include "foundation/file_exceptions.h"
#include "foundation/file_open.h"
#include "foundation/file_utils.h"
#include "foundation/named_directories.h"
#include "foundation/prompt.h"
#include "platform/ansi_text.h"
#include "platform/exception.h"

#include <QWidget>

#include <fstream>

namespace {

// Older comms files that came with the CAN expanders.
const QString kCustomSetPattern = QStringLiteral("Quarn Q7800 Custom Set*.CC4");

} // namespace

// The helper hands back a raw pointer, which the unique_ptr takes over here, so the caller owns
// the filer. A null config or a missing helper gives null as well.
std::unique_ptr<CDeviceCommsFiler> CreateCommsFiler(CDeviceConfig* config)
{
    CDeviceConfigHelper* helper = config ? config->GetHelper() : nullptr;
    CDeviceCommsFiler* filer = nullptr;
    if (!helper || !helper->CreateCommsFiler(filer))
        return nullptr;
    return std::unique_ptr<CDeviceCommsFiler>(filer);
}

// The filer is made only to learn whether the configuration supports one, and is dropped at once;
// typeName is left untouched on false.
bool CommsFileTypeName(CDeviceConfig* config, QString& typeName)
{
    if (!CreateCommsFiler(config))
        return false;
    typeName = AnsiToUnicode(CDeviceCommsFiler::GetRs232FileType());
    return true;
}

std::string ChooseCommsFileToLoad(QWidget* owner, bool serial)
{
    const QString type = AnsiToUnicode(serial ? CDeviceCommsFiler::GetRs232FileType() : CDeviceCommsFiler::GetCanFileType());
    // The extra file pattern is offered for CAN only; a serial load passes an empty one.
    CQrnOpenDialog dialog(owner, type, QuarnCommsSetupFilesDir, CommsSetupFilesDir,
                          serial ? CDeviceCommsFiler::GetRs232Extension() : CDeviceCommsFiler::GetCanExtension(),
                          serial ? QString() : kCustomSetPattern);
    dialog.SetOldFormatFilter(
        AnsiToUnicode(serial ? CDeviceCommsFiler::GetRs232OldDescription() : CDeviceCommsFiler::GetCanOldDescription()),
        AnsiToUnicode(serial ? CDeviceCommsFiler::GetRs232OldFilter() : CDeviceCommsFiler::GetCanOldFilter()));
    if (ExecDialog(dialog) != QDialog::Accepted)
        return std::string();
    return dialog.FileName;
}

bool ReadCommsFile(const std::string& fileName, const QString& caption, const std::function<void(std::istream&)>& read)
{
    // A bad file is the user's to replace, not a reason to end the program.
    try {
        // Only failures derived from Exception are turned into a message, whether thrown while
        // opening or by the read callback; other types pass on to the caller.
        const std::unique_ptr<std::istream> in = OpenFileForRead(fileName);
        read(*in);
        return true;
    } catch (const Exception& failure) {
        ShowMessageBox(failure.Message(), caption, MB_OK | MB_ICONERROR);
        return false;
    }
}

// One of the two records must be given, as can is used unchecked when rs232 is null. The record is
// cleared before the read, so after a failed read its former content is gone; callers pass a
// scratch record, not the live one. Cancelling the dialog leaves it as it was.
bool LoadCommsTemplate(QWidget* owner, CDeviceConfig* config, RS232_COMMS_SETUP* rs232, CAN_COMMS_SETUP* can)
{
    std::unique_ptr<CDeviceCommsFiler> filer = CreateCommsFiler(config);
    if (!filer)
        return false;
    const std::string fileName = ChooseCommsFileToLoad(owner, rs232 != nullptr);
    if (fileName.empty())
        return false;
    const QString caption = owner ? owner->windowTitle() : QString();
    if (rs232) {
        rs232->Clear();
        if (!ReadCommsFile(fileName, caption, [&](std::istream& in) { filer->ReadRs232File(*rs232, in); }))
            return false;
        // Set after the read, so the file's title wins over a name the read may have put there.
        rs232->SetName(ExtractFileTitle(fileName));
    } else {
        can->Clear();
        if (!ReadCommsFile(fileName, caption, [&](std::istream& in) { filer->ReadCanFile(*can, in); }))
            return false;
        can->SetName(ExtractFileTitle(fileName));
    }
    return true;
}

bool SaveCommsTemplateAs(QWidget* owner, CDeviceConfig* config, RS232_COMMS_SETUP* rs232, CAN_COMMS_SETUP* can)
{
    std::unique_ptr<CDeviceCommsFiler> filer = CreateCommsFiler(config);
    if (!filer)
        return false;
    const bool serial = rs232 != nullptr;
    const QString type = AnsiToUnicode(serial ? CDeviceCommsFiler::GetRs232FileType() : CDeviceCommsFiler::GetCanFileType());
    CQrnSaveDialog dialog(owner, type, QuarnCommsSetupFilesDir, CommsSetupFilesDir,
                          serial ? CDeviceCommsFiler::GetRs232Extension() : CDeviceCommsFiler::GetCanExtension());
    dialog.SetOldFormatFilter(
        AnsiToUnicode(serial ? CDeviceCommsFiler::GetRs232OldDescription() : CDeviceCommsFiler::GetCanOldDescription()),
        AnsiToUnicode(serial ? CDeviceCommsFiler::GetRs232OldFilter() : CDeviceCommsFiler::GetCanOldFilter()));
    dialog.SetInitialSelection(AnsiToUnicode(serial ? rs232->GetName() : can->GetName()), -1);
    if (ExecDialog(dialog) != QDialog::Accepted || dialog.FileName.empty())
        return false;
    // Binary keeps the runtime from translating line ends on Windows, and trunc drops the old
    // content of a file being replaced.
    std::ofstream out(dialog.FileName, std::ios::binary | std::ios::trunc);
    if (!out)
        throw EFileWrite("Cannot open file for write - " + dialog.FileName);
    // The record is renamed only once the file is open, so a cancelled dialog or a failed open
    // leaves its name alone.
    const std::string title = ExtractFileTitle(dialog.FileName);
    if (serial) {
        rs232->SetName(title);
        filer->WriteRs232File(*rs232, out);
    } else {
        can->SetName(title);
        filer->WriteCanFile(*can, out);
    }
    return true;
}
