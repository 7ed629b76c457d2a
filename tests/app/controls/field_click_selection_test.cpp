// Typing into a pre-filled field after a click replaces the value; a click
// into the field that already has the focus places the cursor.
#include "app/controls/field_click_selection.h"
#include "app/controls/std_controls.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Owns the fields of one case: widget is declared first because other is created as its child, and
// its destructor deletes both fields. The focus starts in other, so the first click into field is
// a real change of focus.
struct Window {
    QWidget widget;
    QLineEdit* other;
    QLineEdit* field;
    explicit Window(QLineEdit* edit) : other(new QLineEdit(&widget)), field(edit)
    {
        auto* layout = new QVBoxLayout(&widget);
        layout->addWidget(other);
        field->setParent(&widget);
        layout->addWidget(field);
        widget.show();
        QApplication::setActiveWindow(&widget);
        other->setFocus();
    }
};

// Four pixels inside the right edge, past the end of the short test values, so a click there puts
// the cursor behind the last character.
QPoint RightOfText(QLineEdit& edit)
{
    return QPoint(edit.width() - 4, edit.height() / 2);
}

// Each case makes a new field, because the Window takes ownership of it and deletes it.
struct Case {
    const char* name;
    std::function<QLineEdit*()> make;
    const char* prefilled;
    std::function<void(Window&)> before;  // what the user does before typing
    const char* typed;
    const char* expected;
};

TEST(FieldClickSelection, AClickIntoAPrefilledFieldLetsTypingReplaceIt)
{
    // Installed twice on purpose: a repeated install must leave the behaviour the same as a single
    // one.
    InstallFieldClickSelection(*QCoreApplication::instance());
    InstallFieldClickSelection(*QCoreApplication::instance());
    const auto plain = [] { return new QLineEdit; };
    const auto family = [] { return new TStdEdit; };
    const auto click = [](Window& w) { QTest::mouseClick(w.field, Qt::LeftButton, {}, RightOfText(*w.field)); };
    // After two clicks the cursor stands behind "0.00", so typing 1 gives "0.001". In the drag
    // case setSelection(3, 2) marks the "50" of "12.50" between press and release; the release
    // must keep that selection, so 75 replaces it and gives "12.75".
    const Case cases[] = {
        {"plain field, one click", plain, "0.00", click, "100", "100"},
        {"family field, one click", family, "0", click, "50", "50"},
        {"a second click places the cursor",
         family, "0.00",
         [&](Window& w) {
             click(w);
             click(w);
         },
         "1", "0.001"},
        {"a drag keeps the user's selection",
         plain, "12.50",
         [](Window& w) {
             QTest::mousePress(w.field, Qt::LeftButton, {}, RightOfText(*w.field));
             w.field->setSelection(3, 2);
             QTest::mouseRelease(w.field, Qt::LeftButton, {}, RightOfText(*w.field));
         },
         "75", "12.75"},
        {"tab selects as before", plain, "0", [](Window& w) { QTest::keyClick(w.other, Qt::Key_Tab); }, "7", "7"},
    };
    for (const Case& c : cases) {
        Window w(c.make());
        w.field->setText(QString::fromLatin1(c.prefilled));
        c.before(w);
        ASSERT_TRUE(w.field->hasFocus()) << c.name;
        QTest::keyClicks(w.field, QString::fromLatin1(c.typed));
        EXPECT_EQ(w.field->text().toStdString(), c.expected) << c.name;
    }
}

TEST(FieldClickSelection, AReadOnlyFieldKeepsItsCursor)
{
    InstallFieldClickSelection(*QCoreApplication::instance());
    auto* field = new QLineEdit;
    Window w(field);
    field->setText(QStringLiteral("Battery Voltage"));
    field->setReadOnly(true);
    // This is the field's first click, the one that selects the whole value in an editable field.
    QTest::mouseClick(field, Qt::LeftButton, {}, RightOfText(*field));
    EXPECT_FALSE(field->hasSelectedText());
}

} // namespace
