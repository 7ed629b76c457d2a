#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CDeviceComms;
class IProgress;
class QDialog;
class QWidget;

// How the configuration file dialogs are set up: the file type, the shared
// read-only and the personal folder (named directory rows), the extension and
// the older and compatible kinds they also list.
struct ConfigFileDialogSetup {
    QString TypeTitle;
    int SharedFolder = 0;
    int PersonalFolder = 0;
    std::string Extension;
    QString OldFormatDescription;
    QString OldFormatPattern;
    QString CompatibleDescription;
    QString CompatiblePattern;
    // Save only: the title preselected in the personal folder.
    QString InitialSelection;
};

// One row per stage of a send and a line for the whole. Shown by Show in
// front of a disabled main window until it is destroyed; never shown in
// quiet mode.
class ISendProgressWindow {
public:
    virtual ~ISendProgressWindow() = default;
    // The row stays owned by the window.
    virtual IProgress* AddStage(const std::string& name) = 0;
    virtual void SetOperation(const std::string& text) = 0;
    virtual void Show() = 0;
};

// The application shell's services the configuration workflow uses: its file
// dialogs and new-configuration window, its modal loop, its error reporter
// and the channel file option. The shell implements it; tests answer in its
// place.
class IConfigWorkflowShell {
public:
    virtual ~IConfigWorkflowShell() = default;

    // True with the chosen full file name on OK.
    virtual bool RunOpenDialog(QWidget* owner, const ConfigFileDialogSetup& setup, std::string& fileName) = 0;
    virtual bool RunSaveDialog(QWidget* owner, const ConfigFileDialogSetup& setup, std::string& fileName) = 0;
    // True on OK, with the chosen template file, "" for a blank configuration.
    virtual bool RunNewConfigDialog(QWidget* owner, const std::string& templatePattern,
                                    std::string& templateFileName) = 0;
    // Shows a setup window modally; its result.
    virtual int ExecModal(QDialog& form) = 0;

    // The error reporter: a box, or in quiet mode a collected message.
    virtual void ShowErrorMessage(const QString& text, const QString& caption, unsigned flags) = 0;
    virtual bool IsQuietErrors() = 0;
    virtual void AddQuietMessage(const QString& text) = 0;
    // The user's option to be warned of devices on the CAN bus that the
    // configuration does not list.
    virtual bool WarnSurplusDevices() { return true; }

    // Files directly in the shared read-only configuration folder, and in it
    // or the personal configuration folder.
    virtual bool IsInSharedConfigFolder(const std::string& path) = 0;
    virtual bool IsInConfigFolders(const std::string& path) = 0;
    // Whether a saved configuration's channels go into the user channel file.
    virtual bool MergeChannelsOnSave() = 0;

    // Get Configuration's password check: the read-configuration function
    // against the 128-byte table read from the logger, three tries, with
    // the logger's comms for an override code; true when it may go on.
    virtual bool CheckReadConfigPassword(const std::uint8_t* table, CDeviceComms& comms) = 0;
    // Whether a configuration got from the logger (read, or found in its
    // file on disk) waits for the user to confirm the current venue and
    // vehicle, and that confirmation (true when confirmed).
    virtual bool ConfirmDetailsOnGetConfig() = 0;
    virtual bool RunDetailsForm(QWidget* owner) = 0;
    // Runs the work while a progress window shows the operation; the work
    // gets the window's progress.
    virtual void RunWithProgressWindow(QWidget* owner, const std::string& operation,
                                       const std::function<void(IProgress* progress)>& work) = 0;

    // A question with its detail below the text; in quiet mode the text is
    // collected and the quiet answer given.
    virtual int ShowErrorMessageEx(const QString& text, const QString& detail, const QString& caption,
                                   unsigned flags, int quietAnswer);
    // The password check of a function of the logger (the send and the areas
    // a send changes) against the 128-byte table read from it, three tries.
    virtual bool CheckFunctionPassword(int function, const std::uint8_t* table, CDeviceComms& comms) = 0;
    // The vehicle and venue details a send checks for the logger with that
    // serial number (0 when unknown); false stops the send.
    virtual bool CheckSendDetails(QWidget* owner, std::uint32_t serialNumber) = 0;
    // The multi-stage progress window of a send, owned by the caller.
    virtual std::unique_ptr<ISendProgressWindow> CreateSendProgressWindow(QWidget* owner) = 0;
};
