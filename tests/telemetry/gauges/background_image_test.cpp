/*
 * Tests which files LoadGaugePicture accepts, and how the background image dialog passes a picture
 * name and a stretch setting on to the gauge window. The dialog tests share a fixture that writes
 * two picture files and opens a window. Run then queues a step and fires the window's command, so
 * the step acts on the dialog while it is open and the test checks the window afterwards. Anything
 * a step opens in turn, such as a file picker or a prompt, needs its own script in place before
 * the click that opens it.
 */
#include "telemetry/gauges/form_background_image.h"

#include "app/controls/std_controls.h"
#include "foundation/file_exceptions.h"
#include "platform/paths.h"
#include "telemetry/gauges/form_gauges.h"
#include "telemetry/gauges/gauge_image.h"
#include "telemetry/gauges/gauge_picture.h"
#include "tests/support/scripted_prompts.h"
#include "tests/telemetry/gauges/gauge_test_support.h"

#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/stat.h>

namespace {

using namespace gaugetest;

// The format is passed explicitly, so Qt does not derive it from the suffix. That lets a test
// store PNG data under a name such as b.WMF. The path is returned even if saving failed, with the
// failure recorded by the EXPECT.
std::string SavePicture(const TempFolder& folder, const std::string& name, QColor colour, const char* format)
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(colour);
    const std::string file = folder.File(name);
    EXPECT_TRUE(picture.save(QString::fromStdString(file), format));
    return file;
}

TEST(GaugePicture, LoadsBitmapsJpegAndPngButNothingElse)
{
    TempFolder folder;
    // The first entry spells out std::pair, which fixes the element type for the bare braces after
    // it.
    for (const auto& [name, format] : {std::pair{"a.bmp", "BMP"}, {"a.jpg", "JPG"}, {"a.png", "PNG"}}) {
        const QImage picture = LoadGaugePicture(SavePicture(folder, name, Qt::red, format));
        // Only the size is compared. JPEG is lossy, so its pixels need not come back exactly red.
        EXPECT_EQ(picture.size(), QSize(40, 30)) << name;
    }
    // A metafile is refused by its name, whatever it holds.
    const std::string metafile = SavePicture(folder, "b.WMF", Qt::red, "PNG");
    // The file holds a valid PNG, so only its name can cause the refusal, and the capital suffix
    // shows that case does not matter. A try block is used because the message has to be read as
    // well as the type.
    try {
        LoadGaugePicture(metafile);
        ADD_FAILURE() << "a metafile loaded";
    } catch (const EInvalidGraphic& error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("metafile")));
    }
    EXPECT_THROW(LoadGaugePicture(SavePicture(folder, "c.emf", Qt::red, "PNG")), EInvalidGraphic);

    // Other pictures, text and nothing at all.
    EXPECT_THROW(LoadGaugePicture(SavePicture(folder, "d.xpm", Qt::red, "XPM")), EInvalidGraphic);
    // Here the suffix is an accepted one and the contents are at fault. A missing file is told
    // apart from this by its own exception type, EFileNotFound.
    WriteFileBytes(folder.File("e.bmp"), "not a picture");
    EXPECT_THROW(LoadGaugePicture(folder.File("e.bmp")), EInvalidGraphic);
    EXPECT_THROW(LoadGaugePicture(folder.File("none.bmp")), EFileNotFound);

    // A pipe fails at once; a file past 64 MB is not read to its end.
    ASSERT_EQ(mkfifo(folder.File("pipe.bmp").c_str(), 0600), 0);
    // Opening a pipe for reading normally blocks until a writer appears, so a loader that simply
    // opened it would hang the test rather than fail it.
    EXPECT_THROW(LoadGaugePicture(folder.File("pipe.bmp")), Exception);
    // Growing the file keeps its valid BMP header and adds zero bytes behind the pixels. The
    // length is one byte over the limit, so the size is what gets it refused.
    std::filesystem::resize_file(SavePicture(folder, "huge.bmp", Qt::red, "BMP"), kMaxPictureFileBytes + 1);
    EXPECT_THROW(LoadGaugePicture(folder.File("huge.bmp")), EInvalidGraphic);
}

// Fixture with a shown gauge window that has no background yet, plus a green PNG and a blue BMP to
// choose from. Both formats are lossless, so the tests can compare exact colours.
class BackgroundDialog : public GaugeTest {
protected:
    void SetUp() override
    {
        GaugeTest::SetUp();
        Window = std::make_unique<TFormGauges>(nullptr, nullptr, nullptr);
        // Stopped so that no timer tick reaches the window while a dialog runs its event loop.
        Window->Timer1->stop();
        Window->show();
        Green = SavePicture(Folder, "green.png", Qt::darkGreen, "PNG");
        Blue = SavePicture(Folder, "blue.bmp", Qt::blue, "BMP");
    }
    // Samples one pixel inside the evenly coloured 40 by 30 picture, which is enough to tell the
    // files apart. The window must have a picture, since a null image has no pixel at (5, 5).
    QRgb PictureColour() const { return Window->ImageBackground->Picture().toImage().pixel(5, 5); }
    // Runs the dialog from the window's command.
    void Run(ScriptedDialogs::Step step)
    {
        // The script has to exist before the command runs, because the command opens the dialog
        // and the step is what closes it.
        ScriptedDialogs dialogs;
        dialogs.Then(std::move(step));
        Window->MenuItemSetBackgroundImageClick();
    }
    // The cast to a reference throws std::bad_cast if some other dialog has opened, so a step
    // cannot carry on with the wrong form.
    static TFormBackgroundImage& Dialog(QDialog& dialog) { return dynamic_cast<TFormBackgroundImage&>(dialog); }

    TempFolder Folder;
    std::string Green;
    std::string Blue;
    // Declared after Folder and so destroyed before it: the window is gone by the time the folder
    // object is destroyed.
    std::unique_ptr<TFormGauges> Window;
};

TEST_F(BackgroundDialog, AWindowWithoutAPictureShowsAnEmptyName)
{
    // A new window stretches its picture, as the failed load test below relies on. Turning it off
    // here shows that the check box follows the window and not a fixed default.
    Window->ImageBackground->Stretch = false;
    Run([](QDialog& dialog) {
        TFormBackgroundImage& form = Dialog(dialog);
        EXPECT_EQ(form.windowTitle(), "Set Background Image");
        EXPECT_EQ(form.EditFileName->text(), "");
        EXPECT_TRUE(form.EditFileName->isReadOnly());
        EXPECT_FALSE(form.CheckBoxStretchToFit->isChecked());
        EXPECT_EQ(form.Label1->text(), "File :");
        EXPECT_EQ(form.ButtonSelectFile->text(), "&Select...");
        EXPECT_EQ(form.ButtonClearFile->text(), "&Clear");
        EXPECT_EQ(form.CheckBoxStretchToFit->text(), "S&tretch image to fit view");
        // isVisibleTo asks whether the button would show along with the form, so the answer does
        // not depend on the form being on screen.
        EXPECT_FALSE(form.ButtonHelp->isVisibleTo(&form));
        EXPECT_EQ(form.OpenPictureDialog1->nameFilters().size(), 5);
        return int(QDialog::Rejected);
    });
}

TEST_F(BackgroundDialog, ChosenFileAppliesOnOkOnly)
{
    // Plays the user in the file picker: marks the green file and accepts. Both runs below use it.
    auto choose = [this](QDialog& picker) {
        dynamic_cast<QFileDialog&>(picker).selectFile(QString::fromStdString(Green));
        return int(QDialog::Accepted);
    };
    // Cancel after choosing changes nothing.
    Run([&](QDialog& dialog) {
        // A second script, inside the running step, answers the file picker. It must be queued
        // before the click, which does not return until the picker has closed.
        ScriptedDialogs picker;
        picker.Then(choose);
        Dialog(dialog).ButtonSelectFile->click();
        EXPECT_EQ(Dialog(dialog).EditFileName->text(), QString::fromStdString(Green));
        Dialog(dialog).ButtonCancel->click();
        // The button has already ended the dialog, so the step hands back the result it left
        // instead of choosing one.
        return dialog.result();
    });
    EXPECT_EQ(Window->GetBackgroundImage(), "");
    EXPECT_TRUE(Window->ImageBackground->Picture().isNull());

    Run([&](QDialog& dialog) {
        ScriptedDialogs picker;
        picker.Then(choose);
        Dialog(dialog).ButtonSelectFile->click();
        // Differs from the window's initial stretch, so the check after OK can see that the box
        // was applied together with the file.
        Dialog(dialog).CheckBoxStretchToFit->setChecked(false);
        Dialog(dialog).ButtonOk->click();
        return dialog.result();
    });
    EXPECT_EQ(Window->GetBackgroundImage(), Green);
    EXPECT_EQ(PictureColour(), QColor(Qt::darkGreen).rgb());
    EXPECT_FALSE(Window->ImageBackground->Stretch);
    EXPECT_TRUE(Window->IsLayoutChanged());
}

TEST_F(BackgroundDialog, OkWithTheSameNameOnlyAppliesTheStretch)
{
    Window->SetBackgroundImage(Green);
    // The file changes under the same name: no reload.
    SavePicture(Folder, "green.png", Qt::red, "PNG");
    Window->ImageBackground->Stretch = true;
    Run([](QDialog& dialog) {
        Dialog(dialog).CheckBoxStretchToFit->setChecked(false);
        Dialog(dialog).ButtonOk->click();
        return dialog.result();
    });
    // Dark green was read by SetBackgroundImage. A reload on OK would have picked up the red
    // picture now stored under that name.
    EXPECT_EQ(PictureColour(), QColor(Qt::darkGreen).rgb());
    EXPECT_FALSE(Window->ImageBackground->Stretch);
}

TEST_F(BackgroundDialog, ClearAsksAndYesThenOkRemovesThePicture)
{
    Window->SetBackgroundImage(Green);
    kvrtest::ScriptedPrompts prompts;
    // Answers are used in order: the first click on Clear gets No and keeps the name, the second
    // gets Yes and empties it.
    prompts.Then(IDNO).Then(IDYES);
    Run([&](QDialog& dialog) {
        Dialog(dialog).ButtonClearFile->click();
        EXPECT_EQ(Dialog(dialog).EditFileName->text(), QString::fromStdString(Green));
        EXPECT_EQ(prompts.Last().Text, "Are you sure you want to stop using the current picture file ?");
        EXPECT_EQ(prompts.Last().Caption, "Set Background Image");
        // MB_DEFBUTTON2 makes No the default, so pressing Enter by habit keeps the picture.
        EXPECT_EQ(prompts.Last().Flags, MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2);
        Dialog(dialog).ButtonClearFile->click();
        EXPECT_EQ(Dialog(dialog).EditFileName->text(), "");
        Dialog(dialog).ButtonOk->click();
        return dialog.result();
    });
    // Clear emptied just the edit field; the window gives up its picture when OK applies the empty
    // name.
    EXPECT_EQ(Window->GetBackgroundImage(), "");
    EXPECT_TRUE(Window->ImageBackground->Picture().isNull());
}

TEST_F(BackgroundDialog, APictureThatCannotLoadIsReportedAndTheDialogStays)
{
    Window->SetBackgroundImage(Green);
    WriteFileBytes(Folder.File("broken.jpg"), "not a picture");
    const std::string metafile = SavePicture(Folder, "drawing.wmf", Qt::red, "PNG");
    const std::string pipe = Folder.File("pipe.bmp");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // One file is refused for its contents, one for its name and one for being a pipe. Each round
    // has its own prompt script with a single OK for the error message.
    for (const std::string& bad : {Folder.File("broken.jpg"), metafile, pipe}) {
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        Run([&](QDialog& dialog) {
            // The field is read-only for the user, but setText still works, so the bad name gets
            // in without the file picker.
            Dialog(dialog).EditFileName->setText(QString::fromStdString(bad));
            // Changed along with the name to show that a failed OK applies neither: Stretch is
            // still true after the run.
            Dialog(dialog).CheckBoxStretchToFit->setChecked(false);
            Dialog(dialog).ButtonOk->click();
            // The dialog is still open after the error, so the step must cancel it to let Run
            // return.
            EXPECT_NE(dialog.result(), QDialog::Accepted) << bad;
            EXPECT_EQ(prompts.Last().Caption, "Set Background Image");
            // The mask cuts the flags down to the icon bits, leaving the choice of buttons out of
            // the check.
            EXPECT_EQ(prompts.Last().Flags & MB_ICONMASK, MB_ICONERROR);
            Dialog(dialog).ButtonCancel->click();
            return dialog.result();
        });
        EXPECT_EQ(Window->GetBackgroundImage(), Green) << bad;
        EXPECT_EQ(PictureColour(), QColor(Qt::darkGreen).rgb());
        EXPECT_TRUE(Window->ImageBackground->Stretch);
    }
}

TEST_F(BackgroundDialog, Screenshot)
{
    Window->SetBackgroundImage(Blue);
    // Built directly and shown without a modal loop, so no script is needed to close it. The name
    // it shows comes from the window passed in.
    TFormBackgroundImage dialog(Window.get(), nullptr);
    dialog.show();
    Shoot(dialog, "background_image_dialog.png");
    EXPECT_EQ(dialog.EditFileName->text(), QString::fromStdString(Blue));
}

} // namespace
