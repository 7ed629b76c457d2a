// Import Dash Configuration as the program wires it: the dash logger's file
// read by the conversion's importer, the new peripheral described in the
// connections editor's window.
#include "app/dialogs/dialog_seam.h"
#include "app/dialogs/odometer_password.h"
#include "app/shell/program_services.h"
#include "channels/dictionary/filer_messages.h"
#include "channels/dictionary/open_file_seam.h"
#include "config/document/config_image.h"
#include "config/file/cfg_convert_vect.h"
#include "device/quarn_device.h"
#include "platform/paths.h"
#include "tests/support/scripted_prompts.h"
#include "tests/workflow/workflow_test_support.h"
#include "workflow/dash_import_services.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

using namespace workflowtest;

// The fixture is both seams itself: the import's file question comes back to ChooseFile and its
// window to Exec. Each test sets Confirm, runs the import on the workflow fixture's helper, then
// reads Windows to see what was opened.
class DashImportWindow : public WorkflowFixture, public IOpenFileSeam, public IDialogSeam {
protected:
    DashImportWindow()
    {
        InstallProgramServices();
        SetFilerQuietMode(&AlwaysQuiet, &DropMessage);
        m_files = SetOpenFileSeam(this);
        m_dialogs = SetDialogSeam(this);
        // A dash logger's file, marked where the KVR image keeps the byte.
        CDeviceConfigT<Dev_RQV3> dash;
        dash.WriteImage().SetWord(4, 560); // an RQV3 file of the current version
        // The dash file carries 91 at the marker offset and the current file 11, so reading the
        // marker afterwards tells which of the two the helper holds.
        dash.WriteImage().SetByte(kMarkerOffset, 91);
        dash.GetFiler()->Save(Chosen);
        WriteConfigFile(Current, 11);
        EXPECT_TRUE(Helper->OpenConfigFile(Current));
    }
    ~DashImportWindow() override
    {
        // Both seams point at this object, so the ones found by the constructor go back before it
        // is destroyed.
        SetDialogSeam(m_dialogs);
        SetOpenFileSeam(m_files);
        // These hooks are program-wide and would otherwise stay set for the tests that follow.
        SetDashConfigImporter(nullptr);
        SetConnectionPropsWindow(nullptr);
        SetCfgConvertVectFactory(nullptr);
        SetOdometerUnitsLookup(nullptr);
    }

    QString ChooseFile(const OpenFileRequest&) override { return NativePathText(Chosen); }

    // The window as the user sees it: shown, then filled in and confirmed,
    // or closed.
    int Exec(QDialog& dialog) override
    {
        // Noted ahead of the Confirm check, so a window that is closed counts as well as one that
        // is confirmed.
        Windows.push_back(dialog.objectName().toStdString());
        dialog.show();
        if (!Confirm)
            return QDialog::Rejected;
        // findChild gives null for a name it does not find, so the object names here must match
        // those in the window.
        auto* types = dialog.findChild<QComboBox*>(QStringLiteral("ComboBoxHWType"));
        types->setCurrentIndex(types->findText(QStringLiteral("GEX")));
        dialog.findChild<QLineEdit*>(QStringLiteral("EditSerial"))->setText(QStringLiteral("4321"));
        dialog.findChild<QLineEdit*>(QStringLiteral("EditName"))->setText(QStringLiteral("Front Left"));
        // Pressing the real button runs the window's own handler. No modal loop runs here, so the
        // outcome is read from result().
        dialog.findChild<QPushButton*>(QStringLiteral("ButtonOK"))->click();
        return dialog.result();
    }

    const std::string Current = In(Personal, "Current.K17");
    const std::string Chosen = In(Elsewhere, "dash.R56");
    bool Confirm = true;
    std::vector<std::string> Windows;

private:
    IOpenFileSeam* m_files = nullptr;
    IDialogSeam* m_dialogs = nullptr;
};

TEST_F(DashImportWindow, TheRqv3FileBecomesTheCurrentKvrConfigurationThroughTheRealWindow)
{
    kvrtest::ScriptedPrompts prompts; // no script: any message fails the test
    Helper->ImportDashConfig();
    EXPECT_EQ(Windows, std::vector<std::string>{"FormKVRConnectionProps"});
    CDeviceConfig* imported = Helper->GetDeviceConfig();
    ASSERT_NE(imported, nullptr);
    EXPECT_EQ(Marker(imported), 91);
    ASSERT_NE(imported->GetRootDevice(), nullptr);
    EXPECT_EQ(imported->GetRootDevice()->GetHardwareType(), 6) << "a KVR configuration";
    // The name keeps the chosen file's folder and stem and changes the extension: dash.R56 becomes
    // dash.K17.
    EXPECT_EQ(Helper->GetCurrentFileName(), In(Elsewhere, "dash.K17"));
    EXPECT_TRUE(Helper->IsModified());
}

TEST_F(DashImportWindow, ClosingTheWindowKeepsTheCurrentConfiguration)
{
    Confirm = false;
    kvrtest::ScriptedPrompts prompts;
    // One answer is scripted for the single message that reports the abandoned import.
    prompts.Then(IDOK);
    Helper->ImportDashConfig();
    EXPECT_EQ(Windows, std::vector<std::string>{"FormKVRConnectionProps"});
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Last().Text,
              QStringLiteral("Invalid configuration file.\n\nThe dash configuration has not been imported."));
    // Marker 11 and the old file name together show that nothing of the dash file, marked 91, was
    // taken over.
    EXPECT_EQ(Marker(Helper->GetDeviceConfig()), 11);
    EXPECT_EQ(Helper->GetCurrentFileName(), Current);
}

} // namespace
