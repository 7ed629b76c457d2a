/*
 * Checks the properties dialog for one or several telemetry channels: what it offers, what OK
 * writes to the channels and what Cancel leaves alone. The fixture gives a document four
 * dictionary entries; the tests put channels into groups, pass their pointers to the form and
 * reach its widgets by object name. The same pointers are read again afterwards, so they must stay
 * valid when a channel moves to another group. Message boxes are answered by scripts queued before
 * the click on OK.
 */
#include "telemetry/form_w5_channel.h"

#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_entry.h"
#include "config/document/device_config_t.h"
#include "config/telemetry/telemetry2_t.h"
#include "tests/config/document/document_test_support.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include <memory>

using Channel = CTelemetry2::CChannel;

namespace {

// The beacon and the distance channel are the two whose rate the dialog refuses to change.
constexpr std::int16_t kBeacon = 110;
constexpr std::int16_t kDistance = 7065;
constexpr std::int16_t kOilTemp = 300;     // temperature, listed in fahrenheit
constexpr std::int16_t kGearPosition = 301; // unitless: one unit
// SetUp leaves this one out of the dictionary, so looking it up finds nothing.
constexpr std::int16_t kUnlisted = 999;
// The data type decides which units the dialog lists: 0 gives three, 22 gives one.
constexpr std::int32_t kTemperature = 0;
constexpr std::int32_t kUnitless = 22;

const QString kCaption = QStringLiteral("Channel Properties");

// Keeps the order of the box, so comparing the result checks the number and order of the entries
// as well as their text.
QStringList Items(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// Telemetry points into Document and is valid only as long as Document lives.
class W5ChannelDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        doctest_support::QuietChannelFilers();
        Document = std::make_unique<CDeviceConfigT<Dev_WFT>>();
        Telemetry = Document->GetTelemetry();
        List(kBeacon, "Beacon", 19, 0);
        List(kDistance, "Lap Distance", 3, 0);
        // The last argument is a position in the unit list of the data type: 1 is fahrenheit,
        // after celsius at 0.
        List(kOilTemp, "Oil Temp", kTemperature, 1);
        List(kGearPosition, "Gear Position", kUnitless, 0);
    }

    void List(std::int16_t id, const char* name, std::int16_t dataType, std::int16_t units)
    {
        CHANNEL_LIST_ENTRY entry {};
        entry.Id = id;
        SetFixedFieldText(entry.Name, CHANNEL_LIST_ENTRY::kNameSize, name);
        entry.DataType = dataType;
        entry.Units = units;
        Document->GetChannelList()->AddChannel(entry);
    }

    // The group is given the bare pointer, and the test keeps a copy to look at the channel later.
    // A filter of 16 is average, 32 minimum and 48 maximum; the rate index counts from 0 for once
    // per second, so 4 is 20 times per second.
    Channel* Add(std::int16_t id, int group, std::int16_t rateIndex, std::int32_t filter = 0)
    {
        auto* channel = new Channel(id, rateIndex, true);
        channel->SetFilter(filter);
        Telemetry->GetGroup(group).AddChannel(channel);
        return channel;
    }

    // Only the list of pointers is moved into the form. It is shown without exec(), so the test
    // goes on and can read result() after a click.
    std::unique_ptr<TFormW5Channel> Open(std::vector<Channel*> channels)
    {
        auto form = std::make_unique<TFormW5Channel>(nullptr, *Telemetry, std::move(channels));
        form->show();
        return form;
    }

    // A missing child is reported by name. EXPECT is used because the fatal ASSERT macros work
    // only in functions that return void.
    template <class T>
    static T* Find(QWidget& form, const char* name)
    {
        T* child = form.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    static QComboBox* Rates(QWidget& form) { return Find<QComboBox>(form, "ComboBoxRates"); }
    static QComboBox* Groups(QWidget& form) { return Find<QComboBox>(form, "ComboBoxGroups"); }
    static QComboBox* Units(QWidget& form) { return Find<QComboBox>(form, "ComboBoxUnits"); }
    static QCheckBox* AliasBox(QWidget& form) { return Find<QCheckBox>(form, "CheckBoxAlias"); }
    static QCheckBox* UnitBox(QWidget& form) { return Find<QCheckBox>(form, "CheckBoxAliasUnit"); }
    static QLineEdit* Alias(QWidget& form) { return Find<QLineEdit>(form, "EditAlias"); }
    static void Choose(QComboBox* box, const QString& text)
    {
        const int index = box->findText(text);
        // Stops a misspelt text from selecting index -1, which would clear the box. The assertion
        // leaves this function only; the test that called it runs on.
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
    }
    // As a click does: a check box or radio button toggles, then its handler runs.
    static void Click(QWidget& form, const char* name) { Find<QAbstractButton>(form, name)->click(); }

    std::unique_ptr<CDeviceConfigT<Dev_WFT>> Document;
    CTelemetry2T<Dev_WFT>* Telemetry = nullptr;
};

} // namespace

TEST_F(W5ChannelDialog, OffersTheRatesUpTo100PerSecondAndTheGroups)
{
    Channel* oil = Add(kOilTemp, 2, 4, 32);
    oil->SetAlias("Oil");
    oil->SetDisplayUnit(2);
    auto form = Open({oil});
    EXPECT_EQ(form->windowTitle(), kCaption);
    EXPECT_EQ(Items(Rates(*form)),
              (QStringList {"once/second", "twice/second", "5 times/second", "10 times/second", "20 times/second",
                            "50 times/second", "100 times/second"}));
    // The data of each entry equals its position, and that number is what a channel stores as its
    // rate index.
    for (int i = 0; i < Rates(*form)->count(); ++i)
        EXPECT_EQ(Rates(*form)->itemData(i).toInt(), i);
    // "(No Group)" is group 0, so an entry's position is its group number: "Group 2" stands at 2.
    QStringList groups {"(No Group)"};
    for (int n = 1; n <= 12; ++n)
        groups << QStringLiteral("Group %1").arg(n);
    EXPECT_EQ(Items(Groups(*form)), groups);
    EXPECT_EQ(Groups(*form)->currentText(), "Group 2");
    EXPECT_EQ(Rates(*form)->currentText(), "20 times/second");
    EXPECT_TRUE(Find<QRadioButton>(*form, "RadioFilterMin")->isChecked());
    EXPECT_EQ(Find<QLabel>(*form, "LabelChannelName")->text(), "Oil Temp");
    EXPECT_TRUE(AliasBox(*form)->isChecked());
    EXPECT_TRUE(Alias(*form)->isEnabled());
    EXPECT_EQ(Alias(*form)->text(), "Oil");
    EXPECT_EQ(Alias(*form)->maxLength(), 39);
    EXPECT_EQ(Items(Units(*form)), (QStringList {"celsius (C)", "fahrenheit (F)", "kelvin (K)"}));
    EXPECT_TRUE(UnitBox(*form)->isChecked());
    EXPECT_TRUE(Units(*form)->isEnabled());
    // Display unit 2 is the third entry, which takes precedence over the fahrenheit the dictionary
    // lists.
    EXPECT_EQ(Units(*form)->currentText(), "kelvin (K)");
    ASSERT_TRUE(form->grab().save(kvrtest::ArtefactPath("w5_channel.png")));

    // Nothing changed, nothing moved.
    Click(*form, "ButtonOk");
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_FALSE(form->GroupsChanged());
    EXPECT_EQ(oil->GetRateIndex(), 4);
    EXPECT_EQ(oil->GetFilter(), 32);
    EXPECT_EQ(oil->GetAlias(), "Oil");
    EXPECT_EQ(oil->GetDisplayUnit(), 2);
    EXPECT_EQ(oil->GetGroup(), &Telemetry->GetGroup(2));
}

// The offered indices are 0 to 6. A channel with 7, 10 or 13 opens on the first entry, and OK then
// stores 0 even though the user chose nothing.
TEST_F(W5ChannelDialog, ARateNotOfferedOpensOnOncePerSecond)
{
    for (const std::int16_t rate : {10, 7, 13}) {
        Channel* oil = Add(kOilTemp, 0, rate);
        auto form = Open({oil});
        EXPECT_EQ(Rates(*form)->currentText(), "once/second") << rate;
        Click(*form, "ButtonOk");
        EXPECT_EQ(oil->GetRateIndex(), 0) << rate;
    }
}

TEST_F(W5ChannelDialog, TheBeaconKeepsItsFixedRate)
{
    Channel* beacon = Add(kBeacon, 0, 0);
    {
        auto form = Open({beacon});
        // This entry would be rate index 3; the beacon has to stay at 0.
        Choose(Rates(*form), "10 times/second");
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        Click(*form, "ButtonOk");
        ASSERT_EQ(prompts.Asked().size(), 1u);
        EXPECT_EQ(prompts.Last().Text, "The rate for this channel is fixed and has not been changed.");
        EXPECT_EQ(prompts.Last().Caption, kCaption);
        EXPECT_EQ(prompts.Last().Flags, unsigned(MB_OK | MB_ICONWARNING));
        EXPECT_EQ(beacon->GetRateIndex(), 0);
        // The refused rate does not hold the dialog open: after the warning OK still closes it.
        EXPECT_EQ(form->result(), QDialog::Accepted);
    }
    {
        // Filtered, the beacon takes no warning and still sends once a second.
        auto form = Open({beacon});
        Choose(Rates(*form), "10 times/second");
        Click(*form, "RadioFilterAvg");
        kvrtest::ScriptedPrompts prompts;
        Click(*form, "ButtonOk");
        EXPECT_TRUE(prompts.Asked().empty());
        // The chosen rate is dropped here as well, but without a message, while the filter is
        // stored.
        EXPECT_EQ(beacon->GetRateIndex(), 0);
        EXPECT_EQ(beacon->GetFilter(), 16);
    }
}

TEST_F(W5ChannelDialog, FixedRatesWarnOncePerKindBeaconFirst)
{
    Channel* distance = Add(kDistance, 0, 3);
    Channel* beacon = Add(kBeacon, 1, 0);
    Channel* oil = Add(kOilTemp, 1, 0);
    {
        // The distance channel comes first in the selection, yet the beacon's warning is shown
        // first. The wording is plural because three channels are selected, although only one is
        // of either kind.
        auto form = Open({distance, beacon, oil});
        Choose(Rates(*form), "20 times/second");
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK).Then(IDOK);
        Click(*form, "ButtonOk");
        ASSERT_EQ(prompts.Asked().size(), 2u);
        EXPECT_EQ(prompts.Asked()[0].Text, "Beacon channel rates are fixed and have not been changed.");
        EXPECT_EQ(prompts.Asked()[1].Text, "Distance channel rates are fixed and have not been changed.");
        EXPECT_EQ(distance->GetRateIndex(), 3);
        EXPECT_EQ(beacon->GetRateIndex(), 0);
        // The fixed channels do not hold back the others: oil takes index 4, the 20 per second
        // chosen above.
        EXPECT_EQ(oil->GetRateIndex(), 4);
    }
    {
        auto form = Open({distance});
        Choose(Rates(*form), "once/second");
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        Click(*form, "ButtonOk");
        ASSERT_EQ(prompts.Asked().size(), 1u);
        EXPECT_EQ(prompts.Last().Text, "This rate for this channel is fixed and has not been changed.");
        EXPECT_EQ(prompts.Last().Flags, unsigned(MB_OK | MB_ICONWARNING));
        // Once per second would be index 0; the channel keeps its 3.
        EXPECT_EQ(distance->GetRateIndex(), 3);
    }
}

TEST_F(W5ChannelDialog, ChannelsOfSeveralGroupsKeepTheirGroups)
{
    Channel* a = Add(kOilTemp, 1, 2);
    a->SetAlias("Oil");
    a->SetDisplayUnit(2);
    Channel* b = Add(kGearPosition, 5, 2, 48);
    b->SetAlias("Gear");
    auto form = Open({a, b});
    EXPECT_EQ(Find<QLabel>(*form, "LabelChannelName")->text(), "(Multiple Channels Selected)");
    // Groups 1 and 5 differ, so no entry is selected, and OK takes that to mean that each channel
    // stays where it is. The rate is shown because both have index 2.
    EXPECT_EQ(Groups(*form)->currentIndex(), -1);
    EXPECT_EQ(Rates(*form)->currentText(), "5 times/second");
    // The filters are 0 and 48, so no button can stand for both.
    for (const char* radio : {"RadioFilterNone", "RadioFilterMin", "RadioFilterMax", "RadioFilterAvg"})
        EXPECT_FALSE(Find<QRadioButton>(*form, radio)->isChecked()) << radio;
    EXPECT_FALSE(AliasBox(*form)->isEnabled());
    EXPECT_FALSE(UnitBox(*form)->isEnabled());
    EXPECT_FALSE(Alias(*form)->isEnabled());
    EXPECT_FALSE(Units(*form)->isEnabled());

    Choose(Rates(*form), "50 times/second");
    Click(*form, "ButtonOk");
    EXPECT_FALSE(form->GroupsChanged());
    EXPECT_EQ(a->GetGroup(), &Telemetry->GetGroup(1));
    EXPECT_EQ(b->GetGroup(), &Telemetry->GetGroup(5));
    EXPECT_EQ(a->GetRateIndex(), 5);
    EXPECT_EQ(b->GetRateIndex(), 5);
    // No filter chosen: each keeps its own; aliases and units stay.
    EXPECT_EQ(a->GetFilter(), 0);
    EXPECT_EQ(b->GetFilter(), 48);
    EXPECT_EQ(a->GetAlias(), "Oil");
    EXPECT_EQ(a->GetDisplayUnit(), 2);
    EXPECT_EQ(b->GetAlias(), "Gear");
    // -1 means no alias unit; b was never given one.
    EXPECT_EQ(b->GetDisplayUnit(), -1);
}

TEST_F(W5ChannelDialog, MovingToAnotherGroupChangesTheGroups)
{
    Channel* a = Add(kOilTemp, 1, 2);
    Channel* b = Add(kGearPosition, 5, 2);
    auto form = Open({a, b});
    Choose(Groups(*form), "Group 7");
    Click(*form, "RadioFilterMax");
    Click(*form, "ButtonOk");
    // Set when OK has moved a channel; the tests that keep the groups or cancel expect false.
    EXPECT_TRUE(form->GroupsChanged());
    EXPECT_EQ(a->GetGroup(), &Telemetry->GetGroup(7));
    EXPECT_EQ(b->GetGroup(), &Telemetry->GetGroup(7));
    EXPECT_EQ(Telemetry->GetGroup(7).GetChannelCount(), 2);
    // The old groups are empty, so the channels were moved and not copied.
    EXPECT_EQ(Telemetry->GetGroup(1).GetChannelCount(), 0);
    EXPECT_EQ(Telemetry->GetGroup(5).GetChannelCount(), 0);
    EXPECT_EQ(a->GetFilter(), 48);
    EXPECT_EQ(b->GetFilter(), 48);
}

TEST_F(W5ChannelDialog, CancelChangesNothing)
{
    Channel* oil = Add(kOilTemp, 3, 2, 16);
    oil->SetAlias("Oil");
    auto form = Open({oil});
    // Each of the edits below differs from what the channel holds, so any one that got through
    // would fail a check.
    Choose(Groups(*form), "Group 9");
    Choose(Rates(*form), "100 times/second");
    Click(*form, "RadioFilterNone");
    Click(*form, "CheckBoxAlias");
    Click(*form, "CheckBoxAliasUnit");
    Click(*form, "ButtonCancel");
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_FALSE(form->GroupsChanged());
    EXPECT_EQ(oil->GetGroup(), &Telemetry->GetGroup(3));
    EXPECT_EQ(oil->GetRateIndex(), 2);
    EXPECT_EQ(oil->GetFilter(), 16);
    EXPECT_EQ(oil->GetAlias(), "Oil");
    EXPECT_EQ(oil->GetDisplayUnit(), -1);
}

TEST_F(W5ChannelDialog, TheAliasOfOneChannel)
{
    Channel* oil = Add(kOilTemp, 0, 2);
    oil->SetAlias("Oil");
    // 0 is a real unit, celsius, and differs from the -1 that stands for none.
    oil->SetDisplayUnit(0);
    {
        // Unticked: the alias and the unit go.
        auto form = Open({oil});
        // The box opens ticked because the channel has an alias, so this click clears it.
        Click(*form, "CheckBoxAlias");
        EXPECT_FALSE(Alias(*form)->isEnabled());
        Click(*form, "CheckBoxAliasUnit");
        EXPECT_FALSE(Units(*form)->isEnabled());
        Click(*form, "ButtonOk");
        EXPECT_EQ(oil->GetAlias(), "");
        EXPECT_EQ(oil->GetDisplayUnit(), -1);
    }
    {
        // Without an alias unit the listed unit is shown; ticking takes the chosen one.
        auto form = Open({oil});
        EXPECT_FALSE(AliasBox(*form)->isChecked());
        EXPECT_FALSE(UnitBox(*form)->isChecked());
        EXPECT_FALSE(Units(*form)->isEnabled());
        // The display unit is now -1, so the box falls back to the dictionary's unit 1,
        // fahrenheit.
        EXPECT_EQ(Units(*form)->currentText(), "fahrenheit (F)");

        // A ticked alias without text is refused and changes nothing.
        Click(*form, "CheckBoxAlias");
        EXPECT_TRUE(Alias(*form)->isEnabled());
        // Spaces alone count as no text. The check comes before anything is stored, so the rate
        // chosen on the next line is held back too and the channel keeps index 2.
        Alias(*form)->setText(QStringLiteral("   "));
        Choose(Rates(*form), "10 times/second");
        {
            kvrtest::ScriptedPrompts prompts;
            prompts.Then(IDOK);
            Click(*form, "ButtonOk");
            ASSERT_EQ(prompts.Asked().size(), 1u);
            EXPECT_EQ(prompts.Last().Text, "You must enter a valid alias.");
            EXPECT_EQ(prompts.Last().Caption, kCaption);
            EXPECT_EQ(prompts.Last().Flags, unsigned(MB_OK | MB_ICONINFORMATION));
        }
        EXPECT_TRUE(form->isVisible());
        // 0 is also the value of Rejected; together with the visible form it means that the dialog
        // has not finished.
        EXPECT_EQ(form->result(), 0);
        EXPECT_EQ(oil->GetRateIndex(), 2);
        EXPECT_EQ(oil->GetAlias(), "");

        // The outer spaces are kept in the stored alias, although an alias of spaces alone is
        // refused. The umlaut ends up as the single byte D6, so the alias is not stored as UTF-8.
        Alias(*form)->setText(QStringLiteral(" Öl "));
        Click(*form, "CheckBoxAliasUnit");
        EXPECT_TRUE(Units(*form)->isEnabled());
        Choose(Units(*form), "celsius (C)");
        Click(*form, "ButtonOk");
        EXPECT_EQ(form->result(), QDialog::Accepted);
        EXPECT_EQ(oil->GetAlias(), " \xD6l ");
        EXPECT_EQ(oil->GetDisplayUnit(), 0);
        // The rate picked before the refusal was still in the form and is stored now, as index 3.
        EXPECT_EQ(oil->GetRateIndex(), 3);
    }
}

TEST_F(W5ChannelDialog, ASingleUnitShowsInADisabledCombo)
{
    Channel* gear = Add(kGearPosition, 0, 2);
    {
        auto form = Open({gear});
        EXPECT_EQ(Items(Units(*form)), (QStringList {"none"}));
        EXPECT_EQ(Units(*form)->currentIndex(), 0);
        EXPECT_FALSE(Units(*form)->isEnabled());
        // The tick box stays usable with a single unit; the combo is disabled because the box is
        // not ticked.
        EXPECT_TRUE(UnitBox(*form)->isEnabled());
    }
    // With an alias unit the box is ticked and the combo enabled.
    gear->SetDisplayUnit(0);
    auto form = Open({gear});
    EXPECT_TRUE(UnitBox(*form)->isChecked());
    EXPECT_TRUE(Units(*form)->isEnabled());
}

TEST_F(W5ChannelDialog, AChannelMissingFromTheDictionaryGetsNoUnit)
{
    Channel* missing = Add(kUnlisted, 4, 1);
    // There is no unit list to pick from, so this value has to come through OK untouched.
    missing->SetDisplayUnit(3);
    auto form = Open({missing});
    EXPECT_EQ(Find<QLabel>(*form, "LabelChannelName")->text(), "Channel Not Found");
    EXPECT_FALSE(UnitBox(*form)->isEnabled());
    EXPECT_FALSE(Units(*form)->isEnabled());
    // The alias does not depend on the dictionary and can still be edited.
    EXPECT_TRUE(AliasBox(*form)->isEnabled());
    Click(*form, "CheckBoxAlias");
    Alias(*form)->setText(QStringLiteral("Spare"));
    Choose(Groups(*form), "(No Group)");
    Click(*form, "ButtonOk");
    EXPECT_EQ(missing->GetAlias(), "Spare");
    EXPECT_EQ(missing->GetDisplayUnit(), 3);
    // Choosing "(No Group)" moves the channel to group 0, which counts as a change of groups like
    // any other move.
    EXPECT_EQ(missing->GetGroup(), &Telemetry->GetGroup(0));
    EXPECT_TRUE(form->GroupsChanged());
}
