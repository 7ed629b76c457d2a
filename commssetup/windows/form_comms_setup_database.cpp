// The comms setup dialog's way in and out for CAN databases.
#include "app/dialogs/dialog_seam.h"
#include "channels/dictionary/channel_list.h"
#include "comms/dbc_reader.h"
#include "commssetup/can_database_import.h"
#include "commssetup/windows/form_can_database_import.h"
#include "commssetup/windows/form_comms_setup.h"
#include "config/document/device_config_helper.h"
#include "device/device_config.h"
#include "foundation/named_directories.h"
#include "foundation/prompt.h"
#include "platform/ansi_text.h"
#include "platform/paths.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

namespace {

// Larger files are refused before they are read: no CAN bus needs one.
constexpr qint64 kMaxDatabaseBytes = 64 * 1024 * 1024;
// Lines of a summary beyond these are counted, not shown.
constexpr int kMaxSummaryLines = 40;

const QString kDatabaseFilter = QStringLiteral("CAN Database Files (*.dbc)");

void AddLines(QString& text, const QString& title, const std::vector<QString>& lines)
{
    if (lines.empty())
        return;
    text += QStringLiteral("\n\n") + title;
    int shown = 0;
    for (const QString& line : lines) {
        if (shown == kMaxSummaryLines) {
            text += QStringLiteral("\n... and %1 more").arg(static_cast<int>(lines.size()) - shown);
            break;
        }
        text += QStringLiteral("\n") + line;
        ++shown;
    }
}

QString Summary(const DbcReading& reading, const CanDatabaseImportResult& result)
{
    QString text =
        QStringLiteral("Imported %1 signals of %2 messages.").arg(result.SignalsImported).arg(result.MessagesImported);
    std::vector<QString> leftOut;
    for (const std::string& note : reading.Notes)
        leftOut.push_back(AnsiToUnicode(note));
    for (const CanDatabaseLeftOut& left : result.LeftOut)
        leftOut.push_back(
            AnsiToUnicode(left.Message + (left.Signal.empty() ? "" : "." + left.Signal) + ": " + left.Reason));
    AddLines(text, QStringLiteral("Not imported:"), leftOut);
    std::vector<QString> notes;
    for (const std::string& note : result.Notes)
        notes.push_back(AnsiToUnicode(note));
    AddLines(text, QStringLiteral("Notes:"), notes);
    if (!reading.Skipped.empty()) {
        QString skipped;
        for (const auto& [keyword, count] : reading.Skipped)
            skipped += (skipped.isEmpty() ? QString() : QStringLiteral(", ")) + AnsiToUnicode(keyword)
                       + QStringLiteral(" (%1)").arg(count);
        text += QStringLiteral("\n\nSections not read: ") + skipped + QLatin1Char('.');
    }
    return text;
}

} // namespace

std::string TFormCommsSetup::ChooseDatabaseFile(bool save)
{
    QFileDialog dialog(this, save ? QStringLiteral("Export CAN Database") : QStringLiteral("Import CAN Database"),
                       NativePathText(GetNamedDirectory(CommsSetupFilesDir, true)));
    dialog.setObjectName(save ? QStringLiteral("SaveDialogCanDatabase") : QStringLiteral("OpenDialogCanDatabase"));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters({kDatabaseFilter, QStringLiteral("All Files (*.*)")});
    dialog.selectNameFilter(kDatabaseFilter);
    if (save) {
        dialog.setDefaultSuffix(QStringLiteral("dbc"));
        const std::string name = m_can.GetName();
        dialog.selectFile(AnsiToUnicode(name.empty() ? std::string("CAN Database") : name) + QStringLiteral(".dbc"));
    }
    if (ExecDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::string();
    return PathFromNativeText(dialog.selectedFiles().first());
}

void TFormCommsSetup::ButtonImportDatabaseClick()
{
    if (m_serial || IsTransmit()) {
        Inform(QStringLiteral("A CAN database is imported into a template that receives from a CAN device."),
               MB_ICONINFORMATION);
        return;
    }
    if (!CheckAndStore())
        return;
    const std::string fileName = ChooseDatabaseFile(false);
    if (fileName.empty())
        return;
    const QString shown = NativePathText(fileName);
    QFile file(shown);
    if (file.size() > kMaxDatabaseBytes) {
        Inform(QStringLiteral("'") + shown
                   + QStringLiteral("' is larger than 64 MB; it is not read as a CAN database."),
               MB_ICONERROR);
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        Inform(QStringLiteral("'") + shown + QStringLiteral("' cannot be read."), MB_ICONERROR);
        return;
    }
    const QByteArray bytes = file.readAll();
    const DbcReading reading = ReadDbcText(bytes.toStdString());
    if (!reading.Parsed()) {
        Inform(QStringLiteral("'") + shown + QStringLiteral("' is not a CAN database that can be read.\n")
                   + AnsiToUnicode(reading.Error) + QStringLiteral("\n\nNothing was imported."),
               MB_ICONERROR);
        return;
    }
    if (reading.Database.Messages.empty()) {
        Inform(QStringLiteral("'") + shown + QStringLiteral("' holds no messages."), MB_ICONINFORMATION);
        return;
    }
    TFormCanDatabaseImport chooser(this, reading.Database, QFileInfo(shown).fileName());
    if (ExecDialog(chooser) != QDialog::Accepted)
        return;

    WriteMessages();
    CAN_COMMS_SETUP scratch = m_can;
    CDeviceConfigHelper* helper = m_config ? m_config->GetHelper() : nullptr;
    CanDatabaseImportRequest request;
    request.Database = &reading.Database;
    request.Chosen = chooser.Chosen();
    // A channel something else in the configuration generates is not free.
    request.IsChannelFree = [helper](std::int16_t id) { return helper == nullptr || !helper->IsChannelAvailable(id); };
    request.ConfirmReplace = [this](const std::string& name, std::uint32_t id) {
        const QString text = QStringLiteral("The template already receives a message with the identifier %1.\n\n"
                                            "Replace it with the message %2 of the CAN database ?")
                                 .arg(QStringLiteral("%1").arg(id, 0, 16).toUpper(), AnsiToUnicode(name));
        return ShowMessageBox(text, windowTitle(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
    };
    ChannelList* channels = m_config ? m_config->GetChannelList() : nullptr;
    CanDatabaseImportResult result;
    if (channels != nullptr) {
        // The renamed channels go back to what they were unless the window ends with OK.
        const ChannelList before(*channels);
        result = ImportCanDatabase(request, scratch, *channels);
        for (const std::int16_t id : result.AddedChannels) {
            CHANNEL_LIST_ENTRY entry;
            if (before.TryGetChannel(id, entry))
                m_renames.Remember(*channels, entry);
        }
    }
    if (result.SignalsImported > 0) {
        // As a template loaded from a file: the old messages go, the new ones come.
        EmptyMessages();
        m_can = scratch;
        MarkAllocatedOnLoad();
        m_rulesRun = false;
        LoadControls();
        ApplyControlRules();
        AfterCompound();
        UpdateCaption();
        m_channelsChanged = true;
        RefreshChannelNames();
    }
    Inform(Summary(reading, result), result.SignalsImported > 0 ? MB_ICONINFORMATION : MB_ICONWARNING);
}

void TFormCommsSetup::ButtonExportDatabaseClick()
{
    if (m_serial || m_config == nullptr || m_config->GetChannelList() == nullptr)
        return;
    WriteMessages();
    DbcDatabase database;
    BuildTemplateCanDatabase(m_can, *m_config->GetChannelList(), database);
    if (database.Messages.empty()) {
        Inform(QStringLiteral("The template has no channels to export."), MB_ICONINFORMATION);
        return;
    }
    const std::string fileName = ChooseDatabaseFile(true);
    if (fileName.empty())
        return;
    std::string text;
    WriteDbcFile(text, &database);
    QFile file(NativePathText(fileName));
    const auto size = static_cast<qint64>(text.size());
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.data(), size) == size
                         && file.flush();
    file.close();
    if (!written || file.error() != QFileDevice::NoError)
        Inform(QStringLiteral("The CAN database could not be written to '") + NativePathText(fileName)
                   + QStringLiteral("'."),
               MB_ICONERROR);
}
