// Connection setup templates: the whole setup of one peripheral saved to a
// file and loaded onto another peripheral of its hardware type.
#include "connections/form_connections.h"

#include "app/dialogs/dialog_seam.h"
#include "app/files/file_dialogs.h"
#include "config/checks/setup_template.h"
#include "device/device_config.h"
#include "device/quarn_device.h"
#include "foundation/file_open.h"
#include "foundation/named_directories.h"
#include "foundation/prompt.h"
#include "platform/ansi_text.h"
#include "platform/exception.h"

#include <QTreeWidget>

#include <exception>
#include <fstream>

namespace {

const QString kTemplateType = QStringLiteral("Connection Setup Template");
const std::string kTemplateExtension = "qrncst";

} // namespace

void TFormKVRConnections::SaveSetupTemplate()
{
    IQuarnDevice* device = SelectedDevice();
    if (device == nullptr)
        return;
    CQrnSaveDialog dialog(this, kTemplateType, QuarnConnectionSetupTemplatesDir, ConnectionSetupTemplatesDir,
                          kTemplateExtension);
    if (ExecDialog(dialog) != QDialog::Accepted || dialog.FileName.empty())
        return;
    bool saved = false;
    std::ofstream file(dialog.FileName, std::ios::binary | std::ios::trunc);
    if (file.is_open()) {
        // The device is saved as a root of its own.
        IQuarnDevice* parent = device->GetParent();
        device->SetParent(nullptr);
        try {
            WriteSetupTemplate(file, device);
            file.flush();
            saved = file.good();
        } catch (const Exception&) {
        } catch (const std::exception&) {
        }
        device->SetParent(parent);
    }
    if (!saved) {
        ShowMessageBox(QStringLiteral("Failed to save setup template.\r\n\r\nAn unexpected error occurred."),
                       QStringLiteral("Save Setup Template"), MB_OK | MB_ICONWARNING);
    }
}

void TFormKVRConnections::LoadSetupTemplate()
{
    IQuarnDevice* device = SelectedDevice();
    if (device == nullptr)
        return;
    CQrnOpenDialog dialog(this, kTemplateType, QuarnConnectionSetupTemplatesDir, ConnectionSetupTemplatesDir,
                          kTemplateExtension);
    if (ExecDialog(dialog) != QDialog::Accepted || dialog.FileName.empty())
        return;
    const std::uint16_t serial = device->GetSerialNumber();
    const std::uint16_t bus = device->GetCanBus();
    const std::string name = device->GetName();
    IQuarnDevice* parent = device->GetParent();

    bool loaded = false;
    std::unique_ptr<std::istream> file;
    try {
        file = OpenFileForRead(dialog.FileName);
    } catch (const Exception&) {
    }
    IQuarnDevice* read = file ? device->Clone(parent) : nullptr;
    if (read != nullptr) {
        read->SetParent(nullptr);
        try {
            loaded = ReadSetupTemplate(*file, read);
        } catch (const Exception&) {
        } catch (const std::exception&) {
        }
    }
    if (loaded) {
        const IdentSet before = SubtreeChannels(device);
        IQuarnDevice* backup = device->Clone(parent);
        device->Assign(read);
        device->SetParent(parent);
        device->SetConfig(m_config);
        device->SetSerialNumber(serial);
        device->SetCanBus(bus);
        device->SetName(name);
        if (IsDuplicate(device)) {
            device->Assign(backup);
            device->SetParent(parent);
            device->SetConfig(m_config);
        } else if (m_config) {
            for (std::int16_t id : before)
                m_config->RemoveIdent(id);
            for (std::int16_t id : SubtreeChannels(device))
                m_config->AddIdent(id);
        }
        backup->Destroy();
        if (QTreeWidgetItem* node = TreeView1->currentItem())
            node->setText(0, AnsiToUnicode(device->GetDisplayText()));
        FillAllLists();
        UpdateAllButtons();
    } else {
        ShowMessageBox(QStringLiteral("Incompatible device type.\r\n\r\nThe connection setup template is not "
                                      "compatible with this device type."),
                       QStringLiteral("Load Setup Template"), MB_OK | MB_ICONWARNING);
    }
    if (read != nullptr)
        read->Destroy();
}
