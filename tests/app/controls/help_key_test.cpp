// F1 in a window presses the window's Help button, wherever the focus is.
#include "app/controls/help_key.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Puts a dialog with a text field, and a Help button if asked for, on screen. The field is created
// with the dialog as its parent, so the dialog member has to stay declared before it. The dialog
// deletes both children.
struct Window {
    QDialog dialog;
    QLineEdit* field = new QLineEdit(&dialog);
    QPushButton* help = nullptr;
    int helps = 0;
    explicit Window(bool withHelp, QWidget* owner = nullptr, const char* helpName = "ButtonHelp") : dialog(owner)
    {
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(field);
        if (withHelp) {
            help = new QPushButton(QStringLiteral("&Help"), &dialog);
            help->setObjectName(QString::fromLatin1(helpName));
            layout->addWidget(help);
            QObject::connect(help, &QPushButton::clicked, [this] { ++helps; });
        }
        dialog.show();
        // The field can hold the focus only in an active window, so the order is show, activate,
        // then focus.
        QApplication::setActiveWindow(&dialog);
        field->setFocus();
    }
};

TEST(HelpKey, F1PressesTheHelpButtonOfTheWindowWithTheFocus)
{
    InstallHelpKey(*QCoreApplication::instance());
    InstallHelpKey(*QCoreApplication::instance());
    Window window(true);
    QTest::keyClick(window.field, Qt::Key_F1);
    EXPECT_EQ(window.helps, 1) << "once, however often it is installed";
    QTest::keyClick(window.field, Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_EQ(window.helps, 1) << "Shift+F1 is another key";
    // The count runs on through the whole test, so 1 here still means the very first press and
    // nothing since.
    window.help->setEnabled(false);
    QTest::keyClick(window.field, Qt::Key_F1);
    EXPECT_EQ(window.helps, 1) << "a disabled Help button is not pressed";
}

// The live windows name their Help button as their designs do.
TEST(HelpKey, EveryNameOfAHelpButtonIsPressed)
{
    InstallHelpKey(*QCoreApplication::instance());
    // Each pass destroys its window before the next one opens, so a press can't be counted by an
    // earlier window.
    for (const char* name : {"ButtonHelp", "HelpB", "HelpButton", "HelpBTN"}) {
        Window window(true, nullptr, name);
        QTest::keyClick(window.field, Qt::Key_F1);
        EXPECT_EQ(window.helps, 1) << name;
    }
    Window other(true, nullptr, "ButtonClose");
    QTest::keyClick(other.field, Qt::Key_F1);
    EXPECT_EQ(other.helps, 0) << "another button is not pressed";
}

TEST(HelpKey, AModalBoxWithoutHelpDoesNotOpenTheHelpOfTheWindowBehind)
{
    InstallHelpKey(*QCoreApplication::instance());
    Window owner(true);
    // Declared after its owner so that it is destroyed first. The other way round, the owner would
    // delete a child dialog that is a member and not on the heap.
    Window box(false, &owner.dialog);
    box.dialog.setModal(true);
    QTest::keyClick(box.field, Qt::Key_F1);
    EXPECT_EQ(owner.helps, 0);
    // A window inside one with Help, not modal, finds its owner's button.
    Window inner(false, &owner.dialog);
    QTest::keyClick(inner.field, Qt::Key_F1);
    EXPECT_EQ(owner.helps, 1);
}

} // namespace
