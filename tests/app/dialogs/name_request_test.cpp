/*
 * Checks the name-entry window and the class that opens it to ask for a name. The first tests
 * build TFormRequestFilename directly and read its widgets, so nothing has to run modally. One
 * test calls the copy-number helper alone. The last drives CRequestFilename through
 * ScriptedDialogs, whose answers act as the user and note what the window showed on opening. Its
 * requests share one CRequestFilename, so their order matters: a cancelled request must keep the
 * name an earlier one left.
 */
#include "app/dialogs/request_filename.h"
#include "tests/app/printing/report_test_support.h"
#include "tests/support/test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <vector>

using reporttest::ScriptedDialogs;

TEST(NameRequest, WindowHasItsNamedComponents)
{
    TFormRequestFilename form(nullptr, "Rename Track Map", "Enter the new name for the track map :", "Spa");
    EXPECT_EQ(form.objectName(), "FormRequestFilename");
    EXPECT_EQ(form.windowTitle(), "Rename Track Map");
    struct Named {
        const char* name;
        QString text;
    };
    const std::vector<Named> named = {
        {"LabelPrompt", "Enter the new name for the track map :"}, {"EditFilename", "Spa"},
        {"LabelWarning", ""}, {"ButtonOk", "OK"}, {"ButtonCancel", "Cancel"}, {"ButtonHelp", "&Help"}};
    for (const Named& n : named) {
        // The lookup goes by object name, so a changed object name fails here even if the form's
        // member still works.
        QWidget* widget = form.findChild<QWidget*>(n.name);
        ASSERT_NE(widget, nullptr) << n.name;
        // Labels, edits and buttons share no common text() method, so the text is read as a Qt
        // property.
        EXPECT_EQ(widget->property("text").toString(), n.text) << n.name;
    }
    ASSERT_NE(form.findChild<QLabel*>("ImageWarning"), nullptr);
    // isVisibleTo tells whether the widget would show if the form did, so it works before show().
    EXPECT_FALSE(form.ImageWarning->isVisibleTo(&form));
    EXPECT_TRUE(form.ButtonOk->isDefault());
    EXPECT_TRUE(form.ButtonOk->isEnabled());
    form.show();
    form.grab().save(kvrtest::ArtefactPath("name_request.png"));
}

// Blank or empty text disables OK without a warning, while a forbidden character disables it and
// brings up the warning. The null character is refused too, although the warning text does not
// list it.
TEST(NameRequest, NameCheckWarnsOnlyAboutForbiddenCharacters)
{
    TFormRequestFilename form(nullptr, "New Template", "Enter a name for the new template :", "");
    EXPECT_FALSE(form.ButtonOk->isEnabled()) << "the first check runs at construction";
    struct Case {
        QString text;
        bool warning;
        bool ok;
    };
    const std::vector<Case> cases = {
        {"Setup", false, true},  {"   ", false, false}, {"", false, false},     {"a:b", true, false},
        {"a\\b", true, false},   {"a/b", true, false},  {"a*", true, false},    {"a?", true, false},
        {"\"a\"", true, false},  {"<a>", true, false},  {"a|b", true, false},   {QString("a") + QChar(0), true, false},
        {" x.y-z (1) ", false, true},
    };
    // One form serves all the cases, so the last one, valid again after a run of bad names, also
    // proves that the warning is cleared.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        form.EditFilename->setText(c.text);
        EXPECT_EQ(form.ImageWarning->isVisibleTo(&form), c.warning);
        EXPECT_EQ(form.LabelWarning->text(),
                  c.warning ? QStringLiteral("The following characters cannot be used: \\ / : * ? \" < > |") : QString());
        EXPECT_EQ(form.ButtonOk->isEnabled(), c.ok);
    }
    form.EditFilename->setText("a:b");
    form.show();
    form.grab().save(kvrtest::ArtefactPath("name_request_invalid.png"));
}

TEST(NameRequest, OkTakesTheTrimmedName)
{
    TFormRequestFilename form(nullptr, "New Template", "Enter a name for the new template :", "");
    EXPECT_EQ(form.GetName(), "");
    form.EditFilename->setText("  Race setup \t");
    form.ButtonOk->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.GetName(), "Race setup");
}

// A suffix goes if it is a space and a bracketed number above zero at the very end. "Setup (3a)"
// counts because its leading digits are enough, "(0)" and "(-1)" do not, and "(4)" lacks the
// space. One suffix is removed at a time: "A (1) (2)" becomes "A (1)".
TEST(NameRequest, DuplicateProposesTheNameWithoutItsCopyNumber)
{
    struct Case {
        const char* current;
        const char* proposed;
    };
    const std::vector<Case> cases = {
        {"Setup (2)", "Setup"},      {"Setup (0)", "Setup (0)"},   {"Setup (x)", "Setup (x)"},
        {"Setup(2)", "Setup(2)"},    {"Setup (12)", "Setup"},      {"Setup (3a)", "Setup"},
        {"Setup (-1)", "Setup (-1)"}, {"A (1) (2)", "A (1)"},      {"Setup ()", "Setup ()"},
        {"Setup", "Setup"},          {" (4)", ""},                 {"(4)", "(4)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CRequestFilename::NameWithoutCopyNumber(c.current), c.proposed) << c.current;
}

TEST(NameRequest, EachRequestShowsItsCaptionPromptAndFirstText)
{
    struct Seen {
        QString caption;
        QString prompt;
        QString text;
        bool okEnabled;
    };
    std::vector<Seen> seen;
    auto answer = [&](const QString& typed, bool confirm) {
        // The typed text is captured by value because the handler runs after answer() has
        // returned, when the temporary behind the reference is gone.
        return [&seen, typed, confirm](QDialog& dialog) {
            auto* form = qobject_cast<TFormRequestFilename*>(&dialog);
            EXPECT_NE(form, nullptr);
            // The cast to int keeps the deduced return type equal to that of result() in the other
            // branches.
            if (!form)
                return int(QDialog::Rejected);
            // Recorded before anything is typed, so the entry holds the window's opening state.
            seen.push_back({form->windowTitle(), form->LabelPrompt->text(), form->EditFilename->text(),
                            form->ButtonOk->isEnabled()});
            if (!confirm) {
                form->ButtonCancel->click();
                return form->result();
            }
            form->EditFilename->setText(typed);
            form->ButtonOk->click();
            return form->result();
        };
    };

    CRequestFilename request(nullptr);
    ScriptedDialogs dialogs;
    // The answers are used in the order of the four requests below: "Wet", a cancel, " Dry " and
    // "Copy".
    dialogs.Then(answer("Wet", true)).Then(answer("", false)).Then(answer(" Dry ", true)).Then(answer("Copy", true));
    EXPECT_TRUE(request.RequestNewName("Comms Template"));
    EXPECT_EQ(request.GetName(), "Wet");
    EXPECT_FALSE(request.RequestRename("Track Map", "Spa"));
    EXPECT_EQ(request.GetName(), "Wet") << "a cancelled request keeps the last name";
    EXPECT_TRUE(request.RequestRename("Track Map", "Spa"));
    EXPECT_EQ(request.GetName(), "Dry");
    EXPECT_TRUE(request.RequestDuplicateName("Track Map", "Spa (3)"));
    EXPECT_EQ(request.GetName(), "Copy");

    // Stops here on a wrong count, since the lines below index into the vector. The third entry
    // repeats the second request and is not checked.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].caption, "New Comms Template");
    EXPECT_EQ(seen[0].prompt, "Enter a name for the new comms template :");
    EXPECT_EQ(seen[0].text, "");
    EXPECT_FALSE(seen[0].okEnabled) << "a new name starts empty with OK disabled";
    EXPECT_EQ(seen[1].caption, "Rename Track Map");
    EXPECT_EQ(seen[1].prompt, "Enter the new name for the track map :");
    EXPECT_EQ(seen[1].text, "Spa");
    EXPECT_TRUE(seen[1].okEnabled);
    EXPECT_EQ(seen[3].caption, "Duplicate Track Map");
    EXPECT_EQ(seen[3].prompt, "Enter a name for the new track map :");
    EXPECT_EQ(seen[3].text, "Spa");
}
