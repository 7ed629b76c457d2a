/*
 * Checks a logo gauge from picture file to painted face, together with its options dialog. Tests
 * write pictures into a temporary folder, hand their paths to the gauge and look at the file name,
 * the user logo and the Modified flag. The layout tests call the static LayOut and FitPicture with
 * plain numbers, so they need neither a file nor a painted window. The dialog tests queue an
 * answer before the click that asks for it.
 */
#include "telemetry/gauges/logo_display.h"

#include "app/controls/std_controls.h"
#include "app/dialogs/application.h"
#include "telemetry/gauges/component_stream.h"
#include "telemetry/gauges/form_logo_display_options.h"
#include "telemetry/gauges/stream_properties.h"
#include "tests/support/scripted_prompts.h"
#include "tests/telemetry/gauges/gauge_test_support.h"

#include <QFileDialog>
#include <QImage>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace gaugetest;

class LogoDisplay : public GaugeTest {
protected:
    // A picture file of one colour.
    std::string Picture(const std::string& name, QSize size, Qt::GlobalColor colour, const char* format = "PNG")
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        const std::string path = Folder.File(name);
        // The format is passed explicitly, so the name's extension has no say in what is written;
        // a test can store PNG data under another extension.
        EXPECT_TRUE(image.save(QString::fromStdString(path), format));
        return path;
    }

    TempFolder Folder;
};

TEST_F(LogoDisplay, TheBuiltInLogoIsThere)
{
    TLogoDisplay logo(nullptr, nullptr);
    EXPECT_FALSE(logo.BuiltInLogo().isNull());
    EXPECT_GT(logo.BuiltInLogo().width(), logo.BuiltInLogo().height());
    EXPECT_FALSE(logo.HasUserLogo());
    EXPECT_EQ(logo.minimumSize(), QSize(80, 80));
}

TEST_F(LogoDisplay, TheSameFileNameNeitherReloadsNorMarksAChange)
{
    TLogoDisplay logo(nullptr, nullptr);
    const std::string file = Picture("team.png", QSize(30, 20), Qt::blue);
    logo.SetLogoFileName(file);
    EXPECT_TRUE(logo.HasUserLogo());
    EXPECT_TRUE(logo.Modified);
    // Cleared by hand, so that the check after the second call shows whether repeating the name
    // sets the flag again.
    logo.Modified = false;
    // Gone from the disk: a reload would fail and say so.
    std::filesystem::remove(file);
    logo.SetLogoFileName(file);
    EXPECT_FALSE(logo.Modified);
    EXPECT_TRUE(logo.HasUserLogo());
    logo.SetLogoFileName("");
    EXPECT_FALSE(logo.HasUserLogo());
    EXPECT_TRUE(logo.Modified);
}

TEST_F(LogoDisplay, FilesThatCannotBeShownKeepTheNameAndTheBuiltInLogo)
{
    const std::string fifo = Folder.File("pipe.png");
    // Opening a pipe for reading normally blocks until a writer appears, so a loader that simply
    // opened this one would hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = Folder.File("huge.png");
    {
        std::ofstream out(huge, std::ios::binary);
        out << "\x89PNG";
    }
    // Extends the four bytes to 104,857,600; the file starts like a PNG, but zeros follow.
    std::filesystem::resize_file(huge, 100ll * 1024 * 1024);
    // Each entry fails in its own way: no file, an endless device, a folder, a pipe, an unsuitable
    // extension and an oversized file. The .wmf entry holds valid PNG data, so only its name can
    // be the reason for refusing it.
    const std::string files[] = {
        Folder.File("missing.png"),
        "/dev/zero",
        Folder.Path(),
        fifo,
        Picture("logo.wmf", QSize(10, 10), Qt::red),
        huge,
    };
    for (const std::string& file : files) {
        TLogoDisplay logo(nullptr, nullptr);
        logo.resize(120, 120);
        kvrtest::ScriptedPrompts prompts;
        // Exactly one answer is queued per file, and the check on Asked confirms that a failed
        // load prompts once.
        prompts.Then(IDOK);
        logo.SetLogoFileName(file);
        ASSERT_EQ(prompts.Asked().size(), 1u) << file;
        EXPECT_TRUE(prompts.Last().Text.startsWith("Error loading logo file\n")) << prompts.Last().Text.toStdString();
        // Text longer than the heading means that a reason follows it.
        EXPECT_GT(prompts.Last().Text.size(), QString("Error loading logo file\n").size());
        EXPECT_EQ(prompts.Last().Caption, Application().Title());
        EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONINFORMATION);
        EXPECT_EQ(logo.GetLogoFileName(), file);
        EXPECT_FALSE(logo.HasUserLogo()) << file;
        // Without a user logo the built-in one gets the whole picture area instead of its upper
        // half.
        const TLogoDisplay::Layout layout = TLogoDisplay::LayOut(120, 120, 13, false, logo.HasUserLogo());
        EXPECT_EQ(layout.BuiltInPart, layout.PictureArea);
        EXPECT_FALSE(Render(logo).isNull());
    }
}

TEST_F(LogoDisplay, PicturesFitTheirPartShrunkByTwo)
{
    struct Case {
        QRect part;
        QSize picture;
        QRect drawn;
    };
    // The part loses 2 pixels on each side, then the picture is scaled to fit and centred. Box(5,
    // 5, 75, 75) leaves 66 by 66 at (7, 7); a 10 by 5 picture becomes 66 by 33, and half of the
    // spare 33 rows, rounded down, moves it 16 down. In the wide box 226 by 51 remain, so 240 by
    // 120 becomes 102 by 51, moved (226 - 102) / 2 = 62 to the right. A part only 3 pixels wide
    // has nothing left after shrinking, and a picture without width can't be scaled; both give an
    // empty rectangle.
    const Case cases[] = {
        // A small picture grows until it touches the left and right edges.
        {Box(5, 5, 75, 75), QSize(10, 5), QRect(7, 7 + 16, 66, 33)},
        // ... or the top and the bottom.
        {Box(5, 5, 75, 75), QSize(5, 10), QRect(7 + 16, 7, 33, 66)},
        {Box(5, 5, 235, 60), QSize(240, 120), QRect(7 + 62, 7, 102, 51)},
        {Box(0, 0, 104, 104), QSize(1, 1), QRect(2, 2, 100, 100)},
        {Box(5, 5, 8, 8), QSize(10, 10), QRect()},
        {Box(5, 5, 75, 75), QSize(0, 10), QRect()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TLogoDisplay::FitPicture(c.part, c.picture), c.drawn) << c.picture.width() << "x" << c.picture.height();
}

TEST_F(LogoDisplay, ADescriptionTakesTwoTextHeightsWithItsBandCentred)
{
    const TLogoDisplay::Layout plain = TLogoDisplay::LayOut(80, 80, 13, false, false);
    EXPECT_EQ(plain.PictureArea, Box(5, 5, 75, 75));
    EXPECT_TRUE(plain.DescriptionBand.isEmpty());
    // Two text heights of 13 take 26 pixels off the bottom, so the picture area ends at 49. The
    // band is one text height, centred in those 26: (26 - 13) / 2 = 6 pixels down, from 55 to 68.
    const TLogoDisplay::Layout described = TLogoDisplay::LayOut(80, 80, 13, true, false);
    EXPECT_EQ(described.PictureArea, Box(5, 5, 75, 75 - 26));
    EXPECT_EQ(described.DescriptionBand, Box(5, 49 + 6, 75, 49 + 19));
    // With a user logo the area is split at its middle, the built-in logo above.
    const TLogoDisplay::Layout both = TLogoDisplay::LayOut(240, 120, 13, true, true);
    // The picture area ends at 115 - 26 = 89, so its middle is (5 + 89) / 2 = 47, the edge both
    // parts share.
    EXPECT_EQ(both.BuiltInPart, Box(5, 5, 235, 47));
    EXPECT_EQ(both.UserPart, Box(5, 47, 235, 89));
}

TEST_F(LogoDisplay, ALogoWithADescription)
{
    QWidget window;
    window.resize(300, 200);
    window.show();
    auto* logo = new TLogoDisplay(&window, nullptr);
    logo->setGeometry(0, 0, 240, 160);
    logo->SetDescription("Car 7 - the blue one");
    logo->SetLogoFileName(Picture("team.bmp", QSize(40, 20), Qt::blue, "BMP"));
    // A child added to a window that is already visible stays hidden until it is shown itself.
    logo->show();
    const QImage image = Render(*logo);
    // Laid out with the height of the gauge's own font, so the sampled point follows the user logo
    // whatever font the machine supplies.
    const TLogoDisplay::Layout layout = TLogoDisplay::LayOut(240, 160, QFontMetrics(logo->font()).height(), true, true);
    const QRect user = TLogoDisplay::FitPicture(layout.UserPart, QSize(40, 20));
    // BMP keeps the colour unchanged, so the centre can be compared exactly.
    EXPECT_EQ(image.pixel(user.center()), qRgb(0, 0, 255));
    Shoot(*logo, "logo_display.png");
}

TEST_F(LogoDisplay, AnItemWithoutTheTrailingStringsKeepsItsPublishedValues)
{
    const std::string file = Picture("team.png", QSize(30, 20), Qt::blue);
    CComponentWriter writer;
    writer.WriteSignature();
    writer.WriteComponentHeader("TLogoDisplay", "");
    writer.WritePropertyName("LogoFileName");
    writer.WriteString(file);
    writer.WritePropertyName("Description");
    writer.WriteString("Car 7");
    writer.WriteEnd();
    writer.WriteEnd();
    TLogoDisplay logo(nullptr, nullptr);
    std::istringstream in(writer.Bytes());
    CComponentReader reader(in);
    ReadComponent(reader, logo, logo.StreamClass());
    // Nothing was written after the two end marks, so ReadTrailing finds no strings here and has
    // to leave the published values alone.
    logo.ReadTrailing(reader);
    EXPECT_EQ(logo.GetLogoFileName(), file);
    EXPECT_EQ(logo.GetDescription(), "Car 7");
    EXPECT_TRUE(logo.HasUserLogo());
}

TEST_F(LogoDisplay, ClearAsksOnlyWhenThereIsAFile)
{
    TLogoDisplay logo(nullptr, nullptr);
    {
        TFormLogoDisplayOptions dialog(&logo, nullptr);
        kvrtest::ScriptedPrompts prompts;
        // No answer is queued, because with an empty file name the click must not ask at all.
        dialog.ButtonClearFile->click();
        EXPECT_TRUE(prompts.Asked().empty());
    }
    const std::string file = Picture("team.png", QSize(30, 20), Qt::blue);
    logo.SetLogoFileName(file);
    logo.SetDescription("Car 7");
    // Built only after the gauge has its file and description, since the edits are expected to
    // show them straight away.
    TFormLogoDisplayOptions dialog(&logo, nullptr);
    EXPECT_EQ(dialog.EditFileName->text().toStdString(), file);
    EXPECT_EQ(dialog.EditDescription->text(), "Car 7");
    EXPECT_TRUE(dialog.EditFileName->isReadOnly());
    dialog.show();
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDNO);
    dialog.ButtonClearFile->click();
    EXPECT_EQ(prompts.Last().Text, "Are you sure you want to remove the current logo ?");
    EXPECT_EQ(prompts.Last().Flags, MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2);
    // Answering No keeps the working name, so the same button can ask again below.
    EXPECT_EQ(dialog.WorkingFileName(), file);
    Shoot(dialog, "logo_display_options.png");
    prompts.Then(IDYES);
    dialog.ButtonClearFile->click();
    EXPECT_EQ(dialog.EditFileName->text(), "");
    // Nothing reaches the gauge before OK.
    EXPECT_TRUE(logo.HasUserLogo());
    dialog.EditDescription->setText(QStringLiteral("Car 8"));
    // OK hands over both edits at once: the emptied name drops the user logo, and the new
    // description replaces "Car 7".
    dialog.ButtonOk->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(logo.HasUserLogo());
    EXPECT_EQ(logo.GetLogoFileName(), "");
    EXPECT_EQ(logo.GetDescription(), "Car 8");
}

TEST_F(LogoDisplay, SelectTakesTheChosenFileAndOkLoadsIt)
{
    TLogoDisplay logo(nullptr, nullptr);
    const std::string file = Picture("team.jpg", QSize(30, 20), Qt::green, "JPEG");
    TFormLogoDisplayOptions dialog(&logo, nullptr);
    ScriptedDialogs dialogs;
    dialogs.Then([&](QDialog& picker) {
        // The cast to a reference throws std::bad_cast if the button opens anything but a
        // QFileDialog.
        auto& files = dynamic_cast<QFileDialog&>(picker);
        files.selectFile(QString::fromStdString(file));
        return int(QDialog::Accepted);
    });
    dialog.ButtonSelectFile->click();
    EXPECT_EQ(dialog.WorkingFileName(), file);
    // The choice has reached only the dialog's working name; the gauge loads the file on OK.
    EXPECT_FALSE(logo.HasUserLogo());
    dialog.ButtonOk->click();
    EXPECT_TRUE(logo.HasUserLogo());
    EXPECT_EQ(logo.GetLogoFileName(), file);
}

} // namespace
