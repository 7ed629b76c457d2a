#include "app/dialogs/graph_options.h"

#include "foundation/registry_keys.h"
#include "tests/support/modal_dialog_driver.h"
#include "tests/support/test_support.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Fresh hives and the options as at program start.
class GraphOptionsTest : public ::testing::Test {
protected:
    GraphOptionsTest() : m_scope({m_dir.filePath("user.db"), m_dir.filePath("machine.db")})
    {
        Restart();
    }
    ~GraphOptionsTest() override { Restart(); }

    static void Restart()
    {
        ClearGraphOptionsLoaded();
        GraphOptions& current = GetGraphOptions();
        current = GetDefaultGraphOptions();
        ClearGraphOptionsLoaded();
    }
    static void WriteInteger(const char* name, int value)
    {
        TRegistry reg;
        OpenAppUserKey(reg);
        reg.WriteInteger(name, value);
    }
    static int ReadInteger(const char* name)
    {
        TRegistry reg;
        OpenAppUserKey(reg);
        return reg.ReadInteger(name);
    }
    static bool ValueExists(const char* name)
    {
        TRegistry reg;
        OpenAppUserKey(reg);
        return reg.ValueExists(name);
    }

    static void Type(QLineEdit* edit, Qt::Key key, const QString& text)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(edit, &press);
    }
    static void Leave(QLineEdit* edit)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(edit, &out);
    }

    QTemporaryDir m_dir;
    CScopedRegistryHives m_scope;
};

const char* const kNames[] = {"Graph Line Width",  "Graph Show Markers", "Graph Marker Radius",
                              "Graph Show Grid",   "Graph Line Color",   "Graph Grid Color",
                              "Graph Back Color"};

} // namespace

TEST_F(GraphOptionsTest, WithoutRegistryValuesTheDefaultsApply)
{
    const GraphOptions& options = GetGraphOptions();
    EXPECT_EQ(options.LineWidth, 1);
    EXPECT_TRUE(options.ShowMarkers);
    EXPECT_EQ(options.MarkerRadius, 3);
    EXPECT_TRUE(options.ShowGrid);
    EXPECT_EQ(options.LineColor, clBtnHighlight);
    EXPECT_EQ(options.GridColor, clBtnText);
    EXPECT_EQ(options.BackColor, clBtnShadow);
    for (const char* name : kNames)
        EXPECT_FALSE(ValueExists(name)) << name << ": reading writes nothing";
}

TEST_F(GraphOptionsTest, PresentValuesAreReadOverTheCurrentOnes)
{
    WriteInteger("Graph Marker Radius", 7);
    WriteInteger("Graph Show Grid", 0);
    WriteInteger("Graph Back Color", 0x00123456);
    const GraphOptions options = GetGraphOptions();
    EXPECT_EQ(options.MarkerRadius, 7);
    EXPECT_FALSE(options.ShowGrid);
    EXPECT_EQ(options.BackColor, 0x00123456);
    EXPECT_EQ(options.LineWidth, 1) << "absent values leave the field alone";
    EXPECT_EQ(options.GridColor, clBtnText);

    // Read once: later changes to the registry are seen after the flag is cleared.
    WriteInteger("Graph Marker Radius", 2);
    EXPECT_EQ(GetGraphOptions().MarkerRadius, 7);
    ClearGraphOptionsLoaded();
    EXPECT_EQ(GetGraphOptions().MarkerRadius, 2);
}

TEST_F(GraphOptionsTest, ValueOfTheWrongTypeReachesTheCaller)
{
    {
        TRegistry reg;
        OpenAppUserKey(reg);
        reg.WriteString("Graph Line Width", "2");
    }
    EXPECT_THROW(GetGraphOptions(), ERegistryException);
    TRegistry reg;
    OpenAppUserKey(reg);
    reg.DeleteValue("Graph Line Width");
}

TEST_F(GraphOptionsTest, SaveWritesAllSevenValues)
{
    GraphOptions options;
    options.LineWidth = 4;
    options.ShowMarkers = false;
    options.MarkerRadius = 9;
    options.ShowGrid = true;
    options.LineColor = 0x000000FF;
    options.GridColor = clBtnText;
    options.BackColor = 0x00FFFFFF;
    SaveGraphOptions(options);
    const int expected[] = {4, 0, 9, 1, 0xFF, int(0x80000012u), 0xFFFFFF};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(ReadInteger(kNames[i]), expected[i]) << kNames[i];
    ClearGraphOptionsLoaded();
    EXPECT_EQ(GetGraphOptions(), options);
}

TEST_F(GraphOptionsTest, DialogShowsTheOptionsAndPreviewsEveryChange)
{
    WriteInteger("Graph Line Width", 2);
    std::vector<GraphOptions> previews;
    TFormGraphOptions form(nullptr, [&](const GraphOptions& o) { previews.push_back(o); });
    auto* width = form.findChild<QLineEdit*>("EditLineWidth");
    auto* radius = form.findChild<QLineEdit*>("EditMarkerRadius");
    EXPECT_EQ(form.windowTitle(), "Graph Options");
    EXPECT_EQ(width->text(), "2");
    EXPECT_EQ(radius->text(), "3");
    EXPECT_TRUE(form.findChild<QCheckBox*>("CheckBoxShowGrid")->isChecked());
    EXPECT_EQ(GetSwatchColor(form.findChild<QFrame*>("PanelLineColor")), clBtnHighlight);
    EXPECT_TRUE(previews.empty()) << "filling the controls is no change";

    form.show();
    form.grab().save(kvrtest::ArtefactPath("graph_options.png"));
    form.findChild<QCheckBox*>("CheckBoxShowGrid")->click();
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_FALSE(previews.back().ShowGrid);
    EXPECT_EQ(previews.back().LineWidth, 2);

    form.findChild<QSpinBox*>("UpDownMarkerRadius")->stepBy(2);
    EXPECT_EQ(radius->text(), "5");
    EXPECT_EQ(previews.back().MarkerRadius, 5);

    width->setText("7");
    EXPECT_EQ(previews.back().LineWidth, 7);
    EXPECT_EQ(form.findChild<QSpinBox*>("UpDownLineWidth")->value(), 7);
    EXPECT_EQ(GetGraphOptions().LineWidth, 2) << "nothing is kept before OK";
}

TEST_F(GraphOptionsTest, NumberEditsTakeOnlyTheDigitsOneToNine)
{
    TFormGraphOptions form(nullptr);
    for (const char* name : {"EditLineWidth", "EditMarkerRadius"}) {
        auto* edit = form.findChild<QLineEdit*>(name);
        edit->selectAll();
        Type(edit, Qt::Key_Backspace, "\b");
        EXPECT_EQ(edit->text(), "") << name;
        Type(edit, Qt::Key_0, "0");
        Type(edit, Qt::Key_A, "a");
        Type(edit, Qt::Key_Minus, "-");
        EXPECT_EQ(edit->text(), "") << name << ": 0 and other keys are dropped";
        Leave(edit);
        EXPECT_EQ(edit->text(), "1") << name << ": an empty edit becomes 1";
        edit->selectAll();
        Type(edit, Qt::Key_9, "9");
        EXPECT_EQ(edit->text(), "9") << name;
    }
    EXPECT_EQ(form.ReadControls().LineWidth, 9);
    EXPECT_EQ(form.ReadControls().MarkerRadius, 9);
}

TEST_F(GraphOptionsTest, ColourButtonsOpenTheColourDialogOnTheSwatch)
{
    std::vector<GraphOptions> previews;
    TFormGraphOptions form(nullptr, [&](const GraphOptions& o) { previews.push_back(o); });
    form.show();
    const QColor red(255, 0, 0);
    kvrtest::ModalDialogDriver driver;
    driver
        .Then([&](QWidget& window) {
            auto* dialog = qobject_cast<QColorDialog*>(&window);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->currentColor().rgb(), ColorToQColor(clBtnShadow).rgb());
            dialog->setCurrentColor(red);
            dialog->grab().save(kvrtest::ArtefactPath("graph_options_colour.png"));
            dialog->accept();
        })
        .Then([&](QWidget& window) {
            auto* dialog = qobject_cast<QColorDialog*>(&window);
            ASSERT_NE(dialog, nullptr);
            dialog->setCurrentColor(QColor(0, 0, 255));
            dialog->reject();
        });
    form.findChild<QPushButton*>("ButtonBackColor")->click();
    EXPECT_EQ(GetSwatchColor(form.findChild<QFrame*>("PanelBackColor")), 0x0000FF);
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(previews.back().BackColor, 0x0000FF);

    form.findChild<QPushButton*>("ButtonGridColor")->click();
    EXPECT_EQ(GetSwatchColor(form.findChild<QFrame*>("PanelGridColor")), clBtnText)
        << "a cancelled choice changes nothing";
    EXPECT_EQ(previews.size(), 2u) << "the preview runs all the same";
}

TEST_F(GraphOptionsTest, UseDefaultsThenCancelStoresNothingAndRereads)
{
    WriteInteger("Graph Line Width", 5);
    WriteInteger("Graph Show Markers", 0);
    {
        std::vector<GraphOptions> previews;
        TFormGraphOptions form(nullptr, [&](const GraphOptions& o) { previews.push_back(o); });
        form.show();
        EXPECT_EQ(form.findChild<QLineEdit*>("EditLineWidth")->text(), "5");
        form.findChild<QPushButton*>("ButtonUseDefaults")->click();
        EXPECT_EQ(form.findChild<QLineEdit*>("EditLineWidth")->text(), "1");
        EXPECT_TRUE(form.findChild<QCheckBox*>("CheckBoxShowMarkers")->isChecked());
        ASSERT_EQ(previews.size(), 1u);
        EXPECT_EQ(previews.back(), GetDefaultGraphOptions());
        // Meanwhile another copy of the program saved its own.
        WriteInteger("Graph Line Width", 6);
        form.findChild<QPushButton*>("ButtonCancel")->click();
        EXPECT_EQ(form.result(), QDialog::Rejected);
    }
    EXPECT_EQ(ReadInteger("Graph Line Width"), 6);
    EXPECT_EQ(ReadInteger("Graph Show Markers"), 0);
    EXPECT_EQ(GetGraphOptions().LineWidth, 6) << "the options are read again";
    EXPECT_FALSE(GetGraphOptions().ShowMarkers);
}

TEST_F(GraphOptionsTest, OkKeepsAndSavesWhatTheDialogShows)
{
    TFormGraphOptions form(nullptr);
    form.show();
    form.findChild<QLineEdit*>("EditLineWidth")->setText("3");
    form.findChild<QCheckBox*>("CheckBoxShowGrid")->click();
    form.findChild<QPushButton*>("ButtonOk")->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(ReadInteger("Graph Line Width"), 3);
    EXPECT_EQ(ReadInteger("Graph Show Grid"), 0);
    EXPECT_EQ(ReadInteger("Graph Line Color"), int(0x80000014u)) << "system colours stay system colours";
    EXPECT_EQ(GetGraphOptions().LineWidth, 3);
    EXPECT_FALSE(GetGraphOptions().ShowGrid);
}
