/*
 * Checks the dialog that settles a difference between the logger's configuration and the current
 * one: its texts, the choice it preselects, the helper run that OK starts and the result it closes
 * with. The tests build the form with a flag for whether the device's configuration is valid and a
 * helper that may be null. They then press a button through Result and compare the calls the fake
 * helper recorded.
 */
#include "online/windows/form_kvr_config_mismatch.h"

#include "foundation/prompt.h"
#include "tests/online/fake_config_helper.h"
#include "tests/support/test_support.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

using onlinetest::FakeConfigHelper;

template <class T>
T* Child(QWidget& form, const char* name)
{
    // EXPECT is used because ASSERT cannot stand in a function that returns a value. A missing
    // child is reported by its name.
    T* child = form.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
}

int Result(TFormKVRConfigMismatch& form, const char* button)
{
    // Stays -1 if the button does not close the form. The click emits finished before it returns,
    // so no event loop is needed to get the result.
    int result = -1;
    QObject::connect(&form, &QDialog::finished, [&](int r) { result = r; });
    form.show();
    Child<QPushButton>(form, button)->click();
    return result;
}

TEST(KvrConfigMismatch, ADifferentConfigurationShowsBothNotesAndPreselectsGet)
{
    FakeConfigHelper helper;
    TFormKVRConfigMismatch form(nullptr, true, &helper);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Configuration File Mismatch"));
    EXPECT_EQ(Child<QLabel>(form, "LabelWarning")->text(),
              QStringLiteral("The currently loaded configuration does not match the configuration that is in the KVR."));
    EXPECT_EQ(Child<QLabel>(form, "LabelFunctionAlwaysUses1")->text(),
              QStringLiteral("Zero sensors modifies the currently loaded configuration file which must later be sent"));
    EXPECT_EQ(Child<QLabel>(form, "LabelFunctionAlwaysUses2")->text(),
              QStringLiteral("to the KVR for the changes to take effect."));
    EXPECT_FALSE(form.LabelFunctionAlwaysUses1->isHidden());
    EXPECT_FALSE(form.LabelFunctionAlwaysUses2->isHidden());
    EXPECT_TRUE(form.IgnoreRadioButton->isHidden());
    EXPECT_FALSE(form.IgnoreRadioButton->isEnabled());
    EXPECT_TRUE(form.RetrieveRadioButton->isChecked());
    EXPECT_EQ(form.RetrieveRadioButton->text(),
              QStringLiteral("Get the configuration from the KVR and load it as the current configuration file."));
    EXPECT_EQ(form.SendRadioButton->text(), QStringLiteral("Send the current configuration file to the KVR."));
    form.show();
    form.grab().save(kvrtest::ArtefactPath(QStringLiteral("kvr_config_mismatch.png")));
    form.hide();

    EXPECT_EQ(Result(form, "ButtonOK"), IDOK);
    EXPECT_EQ(helper.Calls, (std::vector<std::string> {"get"}));
}

TEST(KvrConfigMismatch, AnInvalidDeviceConfigurationOffersSendOnly)
{
    FakeConfigHelper helper;
    TFormKVRConfigMismatch form(nullptr, false, &helper);
    EXPECT_EQ(form.LabelWarning->text(), QStringLiteral("The configuration in the KVR is not valid."));
    EXPECT_EQ(form.LabelFunctionAlwaysUses1->text(),
              QStringLiteral("Please send a valid configuration to the KVR and try again."));
    EXPECT_FALSE(form.LabelFunctionAlwaysUses1->isHidden());
    EXPECT_TRUE(form.LabelFunctionAlwaysUses2->isHidden());
    // A configuration that is not valid is not worth getting, so that choice is disabled and OK
    // falls to Send.
    EXPECT_FALSE(form.RetrieveRadioButton->isEnabled());
    EXPECT_TRUE(form.SendRadioButton->isChecked());
    form.show();
    form.grab().save(kvrtest::ArtefactPath(QStringLiteral("kvr_config_mismatch_invalid.png")));
    form.hide();
    EXPECT_EQ(Result(form, "ButtonOK"), IDOK);
    EXPECT_EQ(helper.Calls, (std::vector<std::string> {"send"}));
}

TEST(KvrConfigMismatch, CancelRunsNothingAndNoHelperMeansIgnore)
{
    FakeConfigHelper helper;
    TFormKVRConfigMismatch cancelled(nullptr, true, &helper);
    // Get is already preselected in this form, so the empty call list shows that Cancel does not
    // run the checked choice.
    EXPECT_EQ(Result(cancelled, "ButtonCancel"), IDCANCEL);
    EXPECT_TRUE(helper.Calls.empty());

    // Without a helper nothing can run a Send or a Get, so OK closes with IDIGNORE instead of
    // IDOK.
    TFormKVRConfigMismatch alone(nullptr, true, nullptr);
    EXPECT_EQ(Result(alone, "ButtonOK"), IDIGNORE);
}

} // namespace
