/*
 * Drives the channel settings dialog through its widgets and checks both what it shows and what it
 * writes back. The fixture stacks two filers, a lower one holding three known channels and an
 * upper one that most tests hand to the dialog. A test may first alter a record with Store, then
 * opens the dialog, works its fields and buttons, and reads the outcome with Record. Answers to
 * message boxes are queued before the action that raises them. Decimal places are shown in the
 * display unit but stored as a raw exponent, so the two differ by the unit's own exponent.
 */
#include "app/channels/channel_settings.h"
#include "app/controls/std_controls.h"
#include "app/help/html_help.h"
#include "foundation/vclfunc.h"
#include "tests/app/channels/channel_windows_support.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QSpinBox>
#include <gtest/gtest.h>

using namespace chanwin;

namespace {

// The first and third ids are built-in channels and kCustom is the user-defined one. The dialog
// treats the two kinds differently, so most tests pick an id for its kind.
constexpr std::int16_t kOil = 12;
constexpr std::int16_t kCustom = 50;
constexpr std::int16_t kOther = 13;

// The layer below: the defaults of the channels.
ChannelList DefaultLayer()
{
    // All three channels are of data type 1, shown as "Pressure & Stress". The two arguments
    // before the abbreviation are the unit and the exponent: Oil Pressure has unit 1 (kPa) and
    // exponent -1, so a resolution of 0.1 kPa, while User 1 has unit 4 (bar) and exponent 0. Many
    // expected texts below follow from these numbers.
    ChannelList list = CategoriesOnly();
    list.AddChannel(Entry(kOil, "Oil Pressure", 2, 1, 1, -1, "OilP"));
    list.AddChannel(Entry(kOther, "Fuel Pressure", 2, 1, 4, -2, "FuelP"));
    CHANNEL_LIST_ENTRY custom = Entry(kCustom, "User 1", 2, 1, 4, 0, "U1");
    // This flag is what makes the dialog offer the type list and the decimal places; without it
    // the channel opens like the built-in ones.
    custom.UserDefined = 1;
    list.AddChannel(custom);
    return list;
}

CHANNEL_LIST_ENTRY Record(const CChannelListFiler& filer, std::int16_t id)
{
    // A function that returns a value cannot use the ASSERT macros, so a missing id marks the test
    // as failed but still returns, and the checks that follow run on an entry that was not found.
    CHANNEL_LIST_ENTRY entry;
    EXPECT_TRUE(filer.GetChannelList()->TryGetChannel(id, entry));
    return entry;
}

bool SameRecord(const CHANNEL_LIST_ENTRY& a, const CHANNEL_LIST_ENTRY& b)
{
    // The records are compared in their encoded form, byte by byte, so a difference in any encoded
    // field counts, while padding inside the struct does not.
    unsigned char x[CHANNEL_LIST_ENTRY::kSize];
    unsigned char y[CHANNEL_LIST_ENTRY::kSize];
    EncodeChannelListEntry(a, x);
    EncodeChannelListEntry(b, y);
    return std::equal(std::begin(x), std::end(x), std::begin(y));
}

void Choose(TStdComboBox* combo, int index)
{
    // Qt emits activated only when a user picks an item, not when code sets the index. Emitting it
    // by hand makes the dialog react as it would to a real choice.
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

int UnitIndex(const TStdComboBox* combo, int unitId)
{
    // Looks the unit up by its id, because the position in the list depends on the chosen type.
    // findData gives -1 for an id that is not listed, and choosing -1 would clear the combo.
    return combo->findData(unitId);
}

class ChannelSettingsTest : public ::testing::Test {
protected:
    // The upper layer is built on a pointer to the lower one, so defaults has to be declared
    // before layer: members are initialised in declaration order and destroyed in reverse, which
    // lets layer go first.
    ChannelSettingsTest()
        : defaults(MakeFiler(DefaultLayer()))
        , layer(std::make_unique<CChannelListFiler>(defaults.get()))
    {
    }

    // Writes to the upper layer alone, so the lower one keeps the values that the dialog shows as
    // defaults.
    void Store(const CHANNEL_LIST_ENTRY& entry) { layer->GetChannelList()->SetChannel(entry.Id, entry); }

    std::unique_ptr<CChannelListFiler> defaults;
    std::unique_ptr<CChannelListFiler> layer;
};

// ---- Opening ------------------------------------------------------------------

TEST_F(ChannelSettingsTest, ABuiltInChannelShowsItsTypeAsTextAndNoDecimalPlaces)
{
    // The record is found through the upper layer although only the lower one was filled. Storing
    // it under a new name makes the layers differ, so the checks can tell the edit field (Engine
    // Oil) from the default label (Oil Pressure).
    CHANNEL_LIST_ENTRY oil = Record(*layer, kOil);
    SetFixedFieldText(oil.Name, CHANNEL_LIST_ENTRY::kNameSize, "Engine Oil");
    Store(oil);
    TFormChannelSettings form(nullptr, layer.get(), kOil);
    form.show();

    EXPECT_EQ(form.windowTitle(), Text("Edit channel #12"));
    EXPECT_EQ(form.HelpContext, 1112);
    EXPECT_TRUE(form.Found());
    EXPECT_TRUE(form.HasDefaults());
    // These labels are looked up by object name, so renaming a widget breaks the test even if its
    // caption stays. An ampersand marks the shortcut letter and is part of the expected text.
    const struct {
        const char* name;
        const char* text;
    } labels[] = {
        {"LabelChannelNameCaption", "&Channel Name :"}, {"LabelAbbreviationCaption", "&Abbreviation :"},
        {"LabelDataType", "&Data Type :"}, {"LabelBaseUnitsCaption", "Base Units :"},
        {"LabelDecimalPlaces", "Decimal &Places :"}, {"LabelBaseResolution", "Base Resolution :"},
        {"LabelDisplayUnits", "Display U&nits :"}, {"LabelResolution", "Display Resolution :"},
        {"LabelDefaultNameCaption", "Channel Name :"}, {"LabelDefaultAbbrevCaption", "Abbreviation :"},
        {"LabelDefaultUnitsCaption", "Units :"},
    };
    for (const auto& l : labels) {
        auto* label = form.findChild<QLabel*>(l.name);
        // findChild returns null for an unknown name, so the test must stop here before the
        // pointer is used.
        ASSERT_NE(label, nullptr) << l.name;
        EXPECT_EQ(label->text(), Text(l.text)) << l.name;
    }
    for (const auto& [name, text] : {std::pair{"ButtonNameDefaults", "&Use Defaults"}, std::pair{"ButtonUnitDefaults", "Use &Defaults"},
                                     std::pair{"ButtonOK", "OK"}, std::pair{"ButtonCancel", "Cancel"},
                                     std::pair{"ButtonHelp", "&Help"}}) {
        auto* button = form.findChild<TStdButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->text(), Text(text)) << name;
    }
    EXPECT_EQ(form.GroupBoxChannelName->title(), Text("Channel Name"));
    EXPECT_EQ(form.GroupBoxChannelUnits->title(), Text("Channel Units"));
    EXPECT_EQ(form.DefaultNameGroupBox->title(), Text("Default settings for this channel"));
    EXPECT_TRUE(form.ButtonOK->isDefault());

    EXPECT_EQ(form.EditChannelName->text(), Text("Engine Oil"));
    EXPECT_EQ(form.EditChannelAbbreviation->text(), Text("OilP"));
    // isHidden reports whether the widget itself was hidden, not whether its parents are on
    // screen, so it also works in tests that never show the form.
    EXPECT_TRUE(form.ComboBoxType->isHidden());
    EXPECT_FALSE(form.ComboBoxType->isEnabled());
    EXPECT_FALSE(form.LabelDataTypeValue->isHidden());
    EXPECT_EQ(form.LabelDataTypeValue->text(), Text("Pressure & Stress"));
    for (QWidget* hidden : {static_cast<QWidget*>(form.LabelDecimalPlaces), static_cast<QWidget*>(form.EditDecimalPlaces),
                            static_cast<QWidget*>(form.UpDownDecimalPlaces)})
        EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
    EXPECT_EQ(form.ComboBoxUnits->currentText(), Text("kilopascal (kPa)"));
    EXPECT_TRUE(form.ComboBoxUnits->isEnabled());
    EXPECT_EQ(form.LabelDefaultName->text(), Text("Oil Pressure"));
    EXPECT_EQ(form.LabelDefaultAbbrev->text(), Text("OilP"));
    EXPECT_EQ(form.LabelDefaultUnits->text(), Text("kilopascal (kPa)"));
    EXPECT_EQ(form.LabelBaseUnits->text(), Text("kilopascal (kPa)"));
    EXPECT_EQ(form.LabelBaseResolutionValue->text(), Text("0.1 kPa"));
    EXPECT_EQ(form.LabelResolutionValue->text(), Text("0.1 kPa"));
    // The working exponent is a power of ten in the base unit: -1 gives 10^-1, the 0.1 kPa shown
    // in both resolution labels because base and display unit are the same here.
    EXPECT_EQ(form.WorkingExponent(), -1);

    // The rows below the missing one moved up one row each.
    EXPECT_EQ(form.LabelBaseResolution->y(), form.LabelDecimalPlaces->y());
    // Rows are 28 pixels apart. Hiding the decimal places row must shift each row below it by one
    // step and shrink the group box and the form to match.
    EXPECT_EQ(form.LabelDisplayUnits->y() - form.LabelBaseResolution->y(), 28);
    EXPECT_EQ(form.ComboBoxUnits->y(), form.LabelDisplayUnits->y() - 4);
    EXPECT_EQ(form.LabelResolution->y() - form.LabelDisplayUnits->y(), 28);
    EXPECT_EQ(form.ButtonUnitDefaults->y() - form.LabelResolution->y(), 28);
    // QRect::bottom() is the last row inside the rectangle, one less than top plus height, so 1 is
    // added to get the edge: top 0 and height 10 give a bottom of 9. The 10 is the margin under
    // the last button.
    EXPECT_EQ(form.GroupBoxChannelUnits->height(), form.ButtonUnitDefaults->geometry().bottom() + 1 + 10);
    EXPECT_EQ(form.height(), form.GroupBoxChannelUnits->geometry().bottom() + 1 + form.ButtonPanel->height());
    EXPECT_EQ(form.DefaultNameGroupBox->geometry().bottom() + 1, form.ButtonPanel->y());
    EXPECT_TRUE(form.grab().save(kvrtest::ArtefactPath("channel_settings_built_in.png")));
}

TEST_F(ChannelSettingsTest, AUserDefinedChannelOffersItsTypeAndDecimalPlacesInItsDisplayUnits)
{
    TFormChannelSettings form(nullptr, layer.get(), kCustom);
    form.show();
    EXPECT_FALSE(form.ComboBoxType->isHidden());
    EXPECT_TRUE(form.ComboBoxType->isEnabled());
    EXPECT_TRUE(form.LabelDataTypeValue->isHidden());
    // List positions match the data type numbers here: a record with type 1 selects index 1, and
    // index 22 is Unitless.
    EXPECT_EQ(form.ComboBoxType->count(), 25);
    EXPECT_EQ(form.ComboBoxType->itemText(22), Text("Unitless"));
    EXPECT_EQ(form.ComboBoxType->currentIndex(), 1);
    EXPECT_EQ(form.ComboBoxUnits->currentText(), Text("bar (bar)"));
    // Exponent 0 in bar, whose unit exponent is -2: two decimals in bar.
    EXPECT_EQ(form.EditDecimalPlaces->text(), Text("2"));
    EXPECT_TRUE(form.EditDecimalPlaces->isEnabled());
    EXPECT_TRUE(form.UpDownDecimalPlaces->isEnabled());
    // The range goes below zero because a channel can be coarser than one whole unit; a negative
    // count of places means a positive power of ten.
    EXPECT_EQ(form.UpDownDecimalPlaces->minimum(), -12);
    EXPECT_EQ(form.UpDownDecimalPlaces->maximum(), 12);
    EXPECT_EQ(form.WorkingExponent(), 0);
    EXPECT_EQ(form.LabelBaseResolutionValue->text(), Text("1 kPa"));
    EXPECT_EQ(form.LabelResolutionValue->text(), Text("0.01 bar"));
    // The rows keep their places.
    EXPECT_EQ(form.LabelBaseResolution->y() - form.LabelDecimalPlaces->y(), 28);
    EXPECT_TRUE(form.grab().save(kvrtest::ArtefactPath("channel_settings_user_defined.png")));

    // More decimals, shown in the display units, and the resolutions follow.
    form.EditDecimalPlaces->setText(Text("3"));
    // Three places in bar mean 10^-3 bar. Taking off the unit exponent of -2 leaves -3 + 2 = -1,
    // which is 0.1 in the base unit kPa. Text set by code counts as well as typed text.
    EXPECT_EQ(form.WorkingExponent(), -1);
    EXPECT_EQ(form.LabelBaseResolutionValue->text(), Text("0.1 kPa"));
    EXPECT_EQ(form.LabelResolutionValue->text(), Text("0.001 bar"));
    EXPECT_EQ(form.UpDownDecimalPlaces->value(), 3);
    // The edit field and the spin box mirror each other: the text moved the spin box to 3, and a
    // step down now writes 2 back, which also returns the exponent to 0.
    form.UpDownDecimalPlaces->stepDown();
    EXPECT_EQ(form.EditDecimalPlaces->text(), Text("2"));
    form.EditDecimalPlaces->setText(Text("x"));
    EXPECT_EQ(form.WorkingExponent(), 0) << "not a number: kept";
    // Editing alone does not set Changed; it turns true when OK stores a record that differs.
    EXPECT_FALSE(form.Changed);
}

TEST_F(ChannelSettingsTest, UnitlessAndSingleUnitTypesLockTheUnitsAndOffOnLocksTheDecimals)
{
    TFormChannelSettings form(nullptr, layer.get(), kCustom);
    // Type numbers are the positions in the type list. Unitless and type 7 have a single unit, so
    // there is nothing to choose; Off/On has seven units but no decimals. Temperature comes last
    // to show that both fields are unlocked again after a type that locked one.
    const struct {
        int type;
        bool unitsEnabled;
        bool decimalsEnabled;
        int units;
    } cases[] = {
        {22, false, true, 1}, // Unitless
        {7, false, true, 1},  // one unit only
        {19, true, false, 7}, // Off/On
        {0, true, true, 3},   // Temperature
    };
    for (const auto& c : cases) {
        // A value other than 0 is put in first, so the 0 checked at the end of the loop must come
        // from the change of type.
        form.EditDecimalPlaces->setText(Text("4"));
        Choose(form.ComboBoxType, c.type);
        EXPECT_EQ(form.ComboBoxUnits->isEnabled(), c.unitsEnabled) << c.type;
        EXPECT_EQ(form.ComboBoxUnits->count(), c.units) << c.type;
        EXPECT_EQ(form.ComboBoxUnits->currentIndex(), 0) << c.type;
        EXPECT_EQ(form.EditDecimalPlaces->isEnabled(), c.decimalsEnabled) << c.type;
        EXPECT_EQ(form.UpDownDecimalPlaces->isEnabled(), c.decimalsEnabled) << c.type;
        EXPECT_EQ(form.EditDecimalPlaces->text(), Text("0")) << c.type;
    }
}

TEST_F(ChannelSettingsTest, WithoutAParentTheDefaultsAreNone)
{
    // This filer has no parent, so the dialog has nothing to compare with: it drops the channel
    // number from the title, disables both default buttons and shows None for the defaults.
    auto alone = MakeFiler(DefaultLayer());
    TFormChannelSettings form(nullptr, alone.get(), kOil);
    EXPECT_EQ(form.windowTitle(), Text("Edit channel"));
    EXPECT_FALSE(form.HasDefaults());
    EXPECT_FALSE(form.ButtonNameDefaults->isEnabled());
    EXPECT_FALSE(form.ButtonUnitDefaults->isEnabled());
    for (QLabel* label : {form.LabelDefaultName, form.LabelDefaultAbbrev, form.LabelDefaultUnits, form.LabelBaseUnits})
        EXPECT_EQ(label->text(), Text("None")) << label->objectName().toStdString();
    // The resolution comes from the channel's own exponent of -1, not from the defaults, so it is
    // still shown.
    EXPECT_EQ(form.LabelBaseResolutionValue->text(), Text("0.1 kPa")) << "what the decimal-places pass wrote";
}

TEST_F(ChannelSettingsTest, AChannelTheLayerDoesNotHoldOpensEmptyAndOnlyCancelCloses)
{
    // Neither layer holds id 77. The form still opens, but with empty fields and no original name,
    // and OK must not create a record.
    TFormChannelSettings form(nullptr, layer.get(), 77);
    form.show();
    EXPECT_FALSE(form.Found());
    EXPECT_TRUE(form.EditChannelName->text().isEmpty());
    EXPECT_TRUE(form.EditChannelAbbreviation->text().isEmpty());
    EXPECT_EQ(form.EditChannelName->maxLength(), 29);
    EXPECT_EQ(form.GetOriginalName(), std::nullopt);
    // The form was shown first because isVisible is false for a window that was never shown, which
    // would make the next check meaningless.
    form.ButtonOK->click();
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.Changed);
    form.ButtonCancel->click();
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST_F(ChannelSettingsTest, InvalidUnitsAreResetToTheDefaultsAndStoredByOk)
{
    CHANNEL_LIST_ENTRY broken = Record(*layer, kOil);
    broken.DataType = 1;
    // Unit 99 does not exist for data type 1, so the dialog cannot select it and has to fall back
    // on the layer below.
    broken.Units = 99;
    Store(broken);
    kvrtest::ScriptedPrompts prompts;
    // The answer is queued before the form is built, since the message box comes up inside the
    // constructor.
    prompts.Then(IDOK);
    TFormChannelSettings form(nullptr, layer.get(), kOil);
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Last().Text, Text("The display units were invalid for the Oil Pressure channel.\n\n"
                                        "The display units have been reset to the default settings."));
    EXPECT_EQ(prompts.Last().Caption, Text("Invalid Channel Data"));
    EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONERROR);
    EXPECT_EQ(form.ComboBoxUnits->currentText(), Text("kilopascal (kPa)"));

    form.ButtonOK->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // The repair counts as a change although no field was touched: OK replaces unit 99 by unit 1
    // and exponent -1, both taken from the defaults.
    EXPECT_TRUE(form.Changed);
    EXPECT_EQ(Record(*layer, kOil).Units, 1);
    EXPECT_EQ(Record(*layer, kOil).DecimalExponent, -1);
}

TEST_F(ChannelSettingsTest, InvalidUnitsWithoutDefaultsFailTheOpening)
{
    ChannelList list = DefaultLayer();
    CHANNEL_LIST_ENTRY broken = Entry(kOil, "Oil Pressure", 2, 1, 99, 0);
    list.SetChannel(kOil, broken);
    // With no parent there is no default unit to fall back on, so the constructor throws instead
    // of asking. Catching the exception by hand lets the test check its message as well as its
    // type.
    auto alone = MakeFiler(list);
    try {
        TFormChannelSettings form(nullptr, alone.get(), kOil);
        ADD_FAILURE() << "opened";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), Text("Unit type not found."));
    }
}

// ---- OK -------------------------------------------------------------------------

TEST_F(ChannelSettingsTest, OkWithoutChangesStoresNothing)
{
    // Both kinds of channel must survive the trip through the fields. For User 1 the exponent 0 is
    // shown as 2 places in bar and has to come back as 0, or an untouched record would count as
    // changed.
    for (std::int16_t id : {kOil, kCustom}) {
        const CHANNEL_LIST_ENTRY before = Record(*layer, id);
        TFormChannelSettings form(nullptr, layer.get(), id);
        form.ButtonOK->click();
        EXPECT_EQ(form.result(), QDialog::Accepted) << id;
        EXPECT_FALSE(form.Changed) << id;
        EXPECT_TRUE(SameRecord(Record(*layer, id), before)) << id;
    }
}

TEST_F(ChannelSettingsTest, OkOnABuiltInChannelChangesNamesAndDisplayUnitsOnly)
{
    TFormChannelSettings form(nullptr, layer.get(), kOil);
    form.EditChannelName->setText(Text("  Engine Oil  "));
    form.EditChannelAbbreviation->setText(Text("EOP"));
    // Switching to bar rescales the display but not the raw value: exponent -1 together with the
    // unit exponent of -2 gives 10^-3, hence 0.001 bar.
    Choose(form.ComboBoxUnits, UnitIndex(form.ComboBoxUnits, 4));
    EXPECT_EQ(form.LabelResolutionValue->text(), Text("0.001 bar"));
    form.ButtonOK->click();
    ASSERT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(form.Changed);
    const CHANNEL_LIST_ENTRY stored = Record(*layer, kOil);
    EXPECT_EQ(FixedFieldText(stored.Name, CHANNEL_LIST_ENTRY::kNameSize), "Engine Oil");
    EXPECT_EQ(FixedFieldText(stored.Abbreviation, CHANNEL_LIST_ENTRY::kAbbreviationSize), "EOP");
    EXPECT_EQ(stored.Units, 4);
    EXPECT_EQ(stored.DataType, 1);
    EXPECT_EQ(stored.DecimalExponent, -1) << "the decimal exponent stays";
    // The original name is the one the channel had when the form opened, so it stays available
    // after OK has stored the new one.
    EXPECT_EQ(form.GetOriginalName(), std::optional<std::string>("Oil Pressure"));
    EXPECT_EQ(Record(*defaults, kOil).Units, 1) << "the layer below is not touched";
}

TEST_F(ChannelSettingsTest, OkOnAUserDefinedChannelStoresTypeUnitsAndExponent)
{
    TFormChannelSettings form(nullptr, layer.get(), kCustom);
    // The order matters: choosing a type resets the unit to the first entry and the places to 0,
    // so the type has to be set before the other two.
    Choose(form.ComboBoxType, 0);
    Choose(form.ComboBoxUnits, UnitIndex(form.ComboBoxUnits, 1));
    form.EditDecimalPlaces->setText(Text("1"));
    form.ButtonOK->click();
    ASSERT_EQ(form.result(), QDialog::Accepted);
    const CHANNEL_LIST_ENTRY stored = Record(*layer, kCustom);
    EXPECT_EQ(stored.DataType, 0);
    EXPECT_EQ(stored.Units, 1);
    EXPECT_EQ(stored.DecimalExponent, -1);

    // Bar shows two decimals more than its raw exponent.
    TFormChannelSettings again(nullptr, layer.get(), kOther);
    EXPECT_TRUE(again.EditDecimalPlaces->isHidden());
    TFormChannelSettings custom(nullptr, layer.get(), kCustom);
    Choose(custom.ComboBoxType, 1);
    Choose(custom.ComboBoxUnits, UnitIndex(custom.ComboBoxUnits, 4));
    // For bar the places are turned back before storing: 3 places give exponent -1, whereas for
    // the temperature unit above 1 place gave the same -1.
    custom.EditDecimalPlaces->setText(Text("3"));
    custom.ButtonOK->click();
    EXPECT_EQ(Record(*layer, kCustom).DecimalExponent, -1);
}

TEST_F(ChannelSettingsTest, NamesAreTrimmedAndMustBeGivenAndUnique)
{
    TFormChannelSettings form(nullptr, layer.get(), kOil);
    kvrtest::ScriptedPrompts prompts;

    // The same form goes through two refusals and one success. A refused OK leaves the form usable
    // and stores nothing, so the next attempt starts from the same record.
    form.EditChannelName->setText(Text("   "));
    prompts.Then(IDOK);
    form.ButtonOK->click();
    EXPECT_EQ(prompts.Last().Text, Text("You should enter a value for Channel Name."));
    EXPECT_EQ(prompts.Last().Caption, Text("Edit channel #12"));
    EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONINFORMATION);
    EXPECT_NE(form.result(), QDialog::Accepted);

    // The name is trimmed and compared without regard to case, so this clashes with Fuel Pressure
    // of the lower layer. The message quotes the trimmed text as typed.
    form.EditChannelName->setText(Text("fuel PRESSURE "));
    prompts.Then(IDOK);
    form.ButtonOK->click();
    EXPECT_EQ(prompts.Last().Text, Text("A channel already exists with the name 'fuel PRESSURE'.\n"
                                        "Please choose another name."));
    EXPECT_EQ(form.EditChannelName->selectedText(), Text("fuel PRESSURE")) << "the name is selected";
    EXPECT_FALSE(form.Changed);

    form.EditChannelName->setText(Text(" Oil Pressure (Engine) "));
    form.ButtonOK->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(FixedFieldText(Record(*layer, kOil).Name, CHANNEL_LIST_ENTRY::kNameSize), "Oil Pressure (Engine)");
    EXPECT_EQ(prompts.Asked().size(), 2u);
}

TEST_F(ChannelSettingsTest, NamesAndAbbreviationsCannotBeTypedLongerThanTheirFields)
{
    TFormChannelSettings form(nullptr, layer.get(), kOil);
    // The fields are emptied first so the old text takes up no room. The 35 key presses exceed
    // both limits; the surplus is dropped and 29 and 7 characters remain.
    form.EditChannelName->clear();
    form.EditChannelAbbreviation->clear();
    for (int i = 0; i < 35; ++i) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, Text("a"));
        // sendEvent handles the event before it returns and does not take ownership, so a key
        // event on the stack is fine here; postEvent would need one on the heap.
        QApplication::sendEvent(form.EditChannelName, &key);
        QKeyEvent abbreviation(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, Text("b"));
        QApplication::sendEvent(form.EditChannelAbbreviation, &abbreviation);
    }
    EXPECT_EQ(form.EditChannelName->text(), QString(29, QLatin1Char('a')));
    EXPECT_EQ(form.EditChannelAbbreviation->text(), QString(7, QLatin1Char('b')));
    form.ButtonOK->click();
    EXPECT_EQ(FixedFieldText(Record(*layer, kOil).Name, CHANNEL_LIST_ENTRY::kNameSize), std::string(29, 'a'));
    EXPECT_EQ(FixedFieldText(Record(*layer, kOil).Abbreviation, CHANNEL_LIST_ENTRY::kAbbreviationSize),
              std::string(7, 'b'));
}

TEST_F(ChannelSettingsTest, DecimalPlacesAreCheckedOnLeavingTheFieldAndOnOk)
{
    TFormChannelSettings form(nullptr, layer.get(), kCustom);
    kvrtest::ScriptedPrompts prompts;
    // One above the upper limit of 12. Setting the text raises no message; the check waits until
    // the field is left or OK is pressed.
    form.EditDecimalPlaces->setText(Text("13"));

    // Leaving for Cancel or Help checks nothing.
    form.OnControlExit(form.EditDecimalPlaces, form.ButtonCancel);
    form.OnControlExit(form.EditDecimalPlaces, form.ButtonHelp);
    EXPECT_TRUE(prompts.Asked().empty());

    prompts.Then(IDOK);
    // The arguments are the field being left and the control that gets the focus. Calling the
    // handler directly avoids relying on real focus changes, which a form that is not shown cannot
    // offer.
    form.OnControlExit(form.EditDecimalPlaces, form.EditChannelName);
    EXPECT_EQ(prompts.Last().Text, IntegerRangeMessage(Text("decimal places"), Text("13"), -12, 12));
    prompts.Then(IDOK);
    // OK repeats the range check, so a value that was refused on leaving the field cannot be
    // stored afterwards.
    form.ButtonOK->click();
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_EQ(prompts.Asked().size(), 2u);

    form.EditChannelName->setText(Text(" Spaced "));
    form.OnControlExit(form.EditChannelName, form.ButtonOK);
    EXPECT_EQ(form.EditChannelName->text(), Text("Spaced"));
}

TEST_F(ChannelSettingsTest, UseDefaultsButtonsBringBackTheLayerBelow)
{
    // The user layer gets its own name, type, unit and exponent, so each thing the two buttons
    // restore differs from what the form opened with.
    CHANNEL_LIST_ENTRY custom = Record(*layer, kCustom);
    SetFixedFieldText(custom.Name, CHANNEL_LIST_ENTRY::kNameSize, "Mine");
    custom.DataType = 0;
    custom.Units = 1;
    custom.DecimalExponent = -1;
    Store(custom);
    TFormChannelSettings form(nullptr, layer.get(), kCustom);
    EXPECT_EQ(form.EditChannelName->text(), Text("Mine"));
    EXPECT_EQ(form.EditDecimalPlaces->text(), Text("1"));

    form.ButtonNameDefaults->click();
    EXPECT_EQ(form.EditChannelName->text(), Text("User 1"));
    EXPECT_EQ(form.EditChannelAbbreviation->text(), Text("U1"));
    // The name button left the units alone; this one brings back type, unit and places together.
    // Exponent 0 in bar shows as 2 places again.
    form.ButtonUnitDefaults->click();
    EXPECT_EQ(form.ComboBoxType->currentIndex(), 1);
    EXPECT_EQ(form.LabelDataTypeValue->text(), Text("Pressure & Stress"));
    EXPECT_EQ(form.ComboBoxUnits->currentText(), Text("bar (bar)"));
    EXPECT_EQ(form.EditDecimalPlaces->text(), Text("2"));
    form.ButtonOK->click();
    // After both buttons and OK the upper record must equal the lower one in every encoded byte,
    // not just in the fields shown.
    EXPECT_TRUE(SameRecord(Record(*layer, kCustom), Record(*defaults, kCustom)));
}

TEST_F(ChannelSettingsTest, HelpShowsTheChannelSettingsTopic)
{
    TFormChannelSettings form(nullptr, layer.get(), kOil);
    std::vector<std::intptr_t> topics;
    // The handler keeps a reference to the local topics vector and stays installed until replaced,
    // so it is removed below before the vector goes out of scope.
    SetApplicationHelpHandler([&](unsigned, std::intptr_t data) {
        topics.push_back(data);
        return true;
    });
    form.ButtonHelp->click();
    SetApplicationHelpHandler(nullptr);
    EXPECT_EQ(topics, (std::vector<std::intptr_t>{1112}));
}

} // namespace
