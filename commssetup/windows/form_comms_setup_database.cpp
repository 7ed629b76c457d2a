// The comms setup dialog's way in and out for CAN databases.
#include "app/controls/std_controls.h"
#include "app/dialogs/dialog_seam.h"
#include "app/dialogs/memo_message_box.h"
#include "app/dialogs/progress_simple.h"
#include "channels/dictionary/channel_list.h"
#include "comms/dbc_reader.h"
#include "commssetup/can_database_file.h"
#include "commssetup/can_database_import.h"
#include "commssetup/can_signal_fit.h"
#include "commssetup/windows/can_database_report.h"
#include "commssetup/windows/counted_text.h"
#include "commssetup/windows/form_can_database_import.h"
#include "commssetup/windows/form_comms_setup.h"
#include "config/document/device_config_helper.h"
#include "device/device_config.h"
#include "foundation/named_directories.h"
#include "foundation/nonblocking_modal_dlg_mgr.h"
#include "foundation/prompt.h"
#include "platform/ansi_text.h"
#include "platform/paths.h"

#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>

#include <atomic>
#include <map>
#include <thread>

namespace {

const QString kDatabaseFilter = QStringLiteral("CAN Database Files (*.dbc)");

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

// Reads the file, and judges each signal against the channels free, on a
// thread of its own while the progress window shows how far it is and
// offers Cancel; the window's thread keeps answering.
CanDatabaseFile ReadWithProgress(QWidget* owner, const std::string& fileName, const CanChannelPool& pool,
                                 bool templateExtended, CanDatabaseJudgement& judgement, bool& cancelled)
{
    // The worker and the window's thread share these locals. The timer polls progress and the two
    // flags; file and judgement are left to the worker until it has been joined.
    DbcReadProgress progress;
    CanDatabaseFile file;
    std::atomic<bool> finished {false};
    std::atomic<bool> judging {false};
    std::thread worker([&] {
        try {
            file = ReadCanDatabaseFile(fileName, &progress);
            if (file.Refusal.isEmpty() && file.Reading.Parsed()) {
                // Done goes back to 0 before Total changes. In the other order a tick in between
                // could divide the reading's count by the number of messages, say 50000 by 200,
                // and show 25000 percent.
                progress.Done = 0;
                progress.Total = file.Reading.Database.Messages.size();
                judging = true;
                // A false return is taken as a cancel and put in the same flag a cancelled reading
                // uses, so one test after the join covers both stages.
                if (!JudgeCanDatabase(file.Reading.Database, pool, templateExtended, judgement, &progress.Done,
                                      &progress.Cancel))
                    file.Reading.Cancelled = true;
            }
        } catch (const std::exception&) { // memory ran out: said, not thrown off the thread
            // An exception leaving a thread's function would end the program. The fresh object
            // drops what was half read, so the caller is left with the refusal.
            file = CanDatabaseFile();
            file.Refusal = QStringLiteral("'") + NativePathText(fileName)
                           + QStringLiteral("' could not be read as a CAN database: too little memory is left.");
        }
        // Set last, after the try and the catch alike: the window's loop ends on this flag, so a
        // path that skipped it would wait for good.
        finished = true;
    });
    {
        auto window = std::make_unique<TFormProgressSimple>(owner, true);
        window->setObjectName(QStringLiteral("FormProgressCanDatabase"));
        IProgress* bar = window->GetProgress();
        CNonBlockingModalDlgMgr shown(std::move(window), owner);
        bar->EnableCancel(true);
        bar->SetTitle("Import CAN Database");
        bar->SetOperation(UnicodeToAnsi(QStringLiteral("Reading ") + QFileInfo(NativePathText(fileName)).fileName()));
        // The bar's refresh runs events of its own, so the end is looked
        // for at each tick rather than posted.
        QEventLoop loop;
        QTimer timer;
        bool toldJudging = false;
        QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
            if (finished) {
                loop.quit();
                return;
            }
            if (judging && !toldJudging) {
                toldJudging = true;
                bar->SetOperation(UnicodeToAnsi(QStringLiteral("Checking the signals of ")
                                                + QFileInfo(NativePathText(fileName)).fileName()));
            }
            // Total is read once so that the test and the division see the same number. A Total of
            // 0 leaves the bar as it is; Done 50 of Total 200 gives 25 percent.
            const std::size_t total = progress.Total;
            if (total > 0)
                bar->SetPercent(static_cast<int>(100.0 * double(progress.Done) / double(total)));
            // Cancel is a request: the loop runs on until the worker has ended and set finished,
            // since the worker still writes to this function's locals.
            if (bar->IsCancelled())
                progress.Cancel = true;
        });
        timer.start(20);
        // A short file may be done before the loop starts, and then no tick is waited for. If the
        // worker ends just after this test, the next tick sees it.
        if (!finished)
            loop.exec();
    }
    // file may be read only after the join, which also makes the worker's writes visible here. A
    // thread still joinable when destroyed would end the program.
    worker.join();
    cancelled = file.Reading.Cancelled;
    return file;
}

} // namespace

// Returns an empty string when the dialog is cancelled, which both callers take as a quiet end.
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

// Each return before ImportCanDatabase ends the click with nothing imported. From there on the
// template is changed through a copy, while the channel list is changed directly and relies on
// m_renames for the way back.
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
    ChannelList* channels = m_config ? m_config->GetChannelList() : nullptr;
    if (channels == nullptr)
        return;
    // Has to come before m_can is used: the pool below and the scratch copy are both made from it.
    WriteMessages();
    CDeviceConfigHelper* helper = m_config->GetHelper();
    // A channel something else in the configuration generates is not free;
    // the configuration is asked once a channel, for the chooser and the import alike.
    std::map<std::int16_t, bool> freeChannels;
    // try_emplace puts in a placeholder and reports fresh on the first question about a channel;
    // later ones get the stored answer. The map is held by reference, so the copy of this function
    // given to the request shares it. Without a helper each channel counts as free.
    const auto isFree = [helper, &freeChannels](std::int16_t id) {
        const auto [at, fresh] = freeChannels.try_emplace(id, false);
        if (fresh)
            at->second = helper == nullptr || !helper->IsChannelAvailable(id);
        return at->second;
    };
    const CanChannelPool pool = TemplateChannelPool(*channels, isFree, m_can);
    CanDatabaseJudgement judgement;
    bool cancelled = false;
    const CanDatabaseFile file = ReadWithProgress(this, fileName, pool, m_can.IsExtended(), judgement, cancelled);
    // Tested first, because a reading stopped midway need not have parsed and could otherwise be
    // reported as an error in the file.
    if (cancelled)
        return;
    if (!file.Refusal.isEmpty()) {
        Inform(file.Refusal, MB_ICONERROR);
        return;
    }
    const DbcReading& reading = file.Reading;
    if (!reading.Parsed()) {
        Inform(QStringLiteral("'") + shown + QStringLiteral("' is not a CAN database that can be read.\n")
                   + Utf8(DbcShownText(reading.Error)) + QStringLiteral("\n\nNothing was imported."),
               MB_ICONERROR);
        return;
    }
    if (reading.Database.Messages.empty()) {
        Inform(QStringLiteral("'") + shown + QStringLiteral("' holds no messages."), MB_ICONINFORMATION);
        return;
    }
    TFormCanDatabaseImport chooser(this, reading.Database, pool, std::move(judgement), QFileInfo(shown).fileName());
    if (ExecDialog(chooser) != QDialog::Accepted)
        return;

    CAN_COMMS_SETUP scratch = m_can;
    CanDatabaseImportRequest request;
    request.Database = &reading.Database;
    request.Chosen = chooser.Chosen();
    request.IsChannelFree = isFree;
    request.ConfirmReplace = [this](const std::string& name, std::uint32_t id) {
        // The identifier is shown in upper-case hex: 2047 reads 7FF. Both values go in through one
        // arg call, so a %1 inside a message's name is left as text.
        const QString text = QStringLiteral("The template already receives a message with the identifier %1.\n\n"
                                            "Replace it with the message %2 of the CAN database ?")
                                 .arg(QStringLiteral("%1").arg(id, 0, 16).toUpper(), Utf8(name));
        return ShowMessageBox(text, windowTitle(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
    };
    // The renamed channels go back to what they were unless the window ends with OK.
    const ChannelList before(*channels);
    const CanDatabaseImportResult result = ImportCanDatabase(request, scratch, *channels);
    // Runs even when no signal came in, as the list was handed to the import directly. The entry
    // comes from the copy taken beforehand; a channel that was not in it has no old state and is
    // passed over.
    for (const std::int16_t id : result.AddedChannels) {
        CHANNEL_LIST_ENTRY entry;
        if (before.TryGetChannel(id, entry))
            m_renames.Remember(*channels, entry);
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
    ShowCanDatabaseReport(this, windowTitle(),
                          QStringLiteral("Imported %1 of %2.")
                              .arg(CountedText(result.SignalsImported, QStringLiteral("signal")),
                                   CountedText(result.MessagesImported, QStringLiteral("message"))),
                          CanDatabaseImportReport(reading, result));
}

void TFormCommsSetup::ButtonExportDatabaseClick()
{
    if (m_serial || m_config == nullptr || m_config->GetChannelList() == nullptr)
        return;
    WriteMessages();
    DbcDatabase database;
    std::vector<std::string> report;
    // Built before a file name is asked for, so a template with nothing to export is told at once.
    BuildTemplateCanDatabase(m_can, *m_config->GetChannelList(), database, &report);
    if (database.Messages.empty()) {
        Inform(QStringLiteral("The template has no channels to export."), MB_ICONINFORMATION);
        return;
    }
    const std::string fileName = ChooseDatabaseFile(true);
    if (fileName.empty())
        return;
    std::string text;
    // The whole text is made in memory first, because opening with Truncate empties a file that is
    // already there.
    WriteDbcFile(text, &database);
    QFile file(NativePathText(fileName));
    const auto size = static_cast<qint64>(text.size());
    // The steps stop at the first failure. A write that takes fewer bytes than asked, say 100 of
    // 120, counts as one, and flush pushes out Qt's buffer so that a full disk shows here. Without
    // the Text flag the bytes go out unaltered, line ends included.
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.data(), size) == size
                         && file.flush();
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
        Inform(QStringLiteral("The CAN database could not be written to '") + NativePathText(fileName)
                   + QStringLiteral("'."),
               MB_ICONERROR);
        return;
    }
    std::vector<QString> lines;
    for (const std::string& line : report)
        lines.push_back(Utf8(line));
    ShowCanDatabaseReport(this, windowTitle(),
               QStringLiteral("Exported %1 to '%2'.")
                   .arg(CountedText(static_cast<qsizetype>(database.Messages.size()), QStringLiteral("message")),
                        QFileInfo(NativePathText(fileName)).fileName()),
               std::move(lines));
}
