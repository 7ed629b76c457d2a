/*
 * Checks that the combo boxes are filled from the installed event details and give back the record
 * behind the selected item, and that the default event details have no records and refuse to edit.
 * The first test installs its own provider for its lifetime, and the second relies on none being
 * installed.
 */
#include "details/detail_combos.h"

#include "details/event_details.h"
#include "tests/support/scripted_prompts.h"

#include <QComboBox>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Only the name matters to the combo box; the other overrides exist to make the class concrete.
class NamedVenue : public CVenue {
public:
    explicit NamedVenue(std::string name) : m_name(std::move(name)) {}
    std::string GetName() const override { return m_name; }
    std::int16_t GetCircuitType() const override { return 0; }
    std::int16_t GetLapsPerTank() const override { return 0; }
    bool SaveToFile() override { return true; }

private:
    std::string m_name;
};

class TwoVenues : public IEventDetails {
public:
    // Both venues are constructed before m_previous, so they exist by the time this object is
    // registered. The destructor puts the previous provider back.
    TwoVenues() : m_previous(SetEventDetails(this)) {}
    ~TwoVenues() override { SetEventDetails(m_previous); }
    std::vector<CVehicle*> GetVehicles() override { return {}; }
    std::vector<CVenue*> GetVenues() override { return {&First, &Second}; }
    CVehicle* GetCurrentVehicle() override { return nullptr; }
    CVenue* GetCurrentVenue() override { return nullptr; }
    void SetCurrentVehicle(CVehicle*) override {}
    void SetCurrentVenue(CVenue*) override {}
    bool EditVehicle(QWidget*, CVehicle&) override { return false; }
    bool EditVenue(QWidget*, CVenue&) override { return false; }
    void ShowDetails(QWidget*, int) override {}
    bool EditGpsCoordinates(QWidget*, std::int16_t, CVenue&) override { return false; }

    NamedVenue First {"Oval"};
    NamedVenue Second {"Hill"};

private:
    IEventDetails* m_previous;
};

TEST(DetailCombos, ItemsCarryTheirRecords)
{
    TwoVenues details;
    QComboBox combo;
    FillComboWithVenues(combo);
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemText(1), QStringLiteral("Hill"));
    EXPECT_TRUE(SelectComboVenue(combo, &details.Second));
    EXPECT_EQ(GetComboVenue(combo), &details.Second);
    NamedVenue unlisted("Dock");
    // A record that is not in the list and a null pointer both return false and leave the
    // selection alone.
    EXPECT_FALSE(SelectComboVenue(combo, &unlisted));
    EXPECT_FALSE(SelectComboVenue(combo, nullptr));
    EXPECT_EQ(GetComboVenue(combo), &details.Second) << "a failed select changes nothing";
    // TwoVenues returns no vehicles, so filling the same combo again has to remove the two venues.
    FillComboWithVehicles(combo);
    EXPECT_EQ(combo.count(), 0) << "refilled";
    EXPECT_EQ(GetComboVehicle(combo), nullptr);
}

TEST(DetailCombos, TheStandInHasEmptyListsAndItsEditorsAreNotAvailable)
{
    IEventDetails& details = GetEventDetails();
    EXPECT_TRUE(details.GetVehicles().empty());
    EXPECT_TRUE(details.GetVenues().empty());
    EXPECT_EQ(GetCurrentVehicle(), nullptr);
    NamedVenue venue("Oval");
    details.SetCurrentVenue(&venue);
    // The default provider ignores the venue set above, so there is still no current one.
    EXPECT_EQ(GetCurrentVenue(), nullptr);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    EXPECT_FALSE(details.EditVenue(nullptr, venue));
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("The venue editor is not available yet."));
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Event Details"));
}

} // namespace
