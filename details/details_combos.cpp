/*
 * Fills combo boxes from record collections and reads the choice back through a raw record pointer
 * kept as each item's data. The boxes own nothing, so a box must be filled again once its
 * collection has destroyed a listed record. The driver box works on plain text instead: it is
 * filled from a vehicle block and later stored into one.
 */
#include "details/details_combos.h"

#include "foundation/string_utils.h"
#include "platform/ansi_text.h"

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>

namespace {

constexpr int kRecordRole = Qt::UserRole;
constexpr int kDriverNameMax = 63;

template <class T>
void FillCombo(QComboBox& combo, const CDetailsFileVect<T>& records)
{
    combo.clear();
    for (const auto& record : records.Records)
        combo.addItem(AnsiToUnicode(record->GetDisplayName()), QVariant::fromValue(static_cast<void*>(record.get())));
    // Qt makes the first item added to an empty box current, so the selection is cleared to leave
    // the choice to the caller.
    combo.setCurrentIndex(-1);
    combo.setEnabled(combo.count() > 0);
}

void* ComboRecord(const QComboBox& combo)
{
    const int index = combo.currentIndex();
    return index < 0 ? nullptr : combo.itemData(index, kRecordRole).value<void*>();
}

// Matches by address, not by name: records with equal display names stay distinct, and a working
// copy is not found in a box filled from the original collection.
bool SelectRecord(QComboBox& combo, const void* record)
{
    if (record == nullptr)
        return false;
    for (int i = 0; i < combo.count(); ++i) {
        if (combo.itemData(i, kRecordRole).value<void*>() == record) {
            combo.setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

void LimitText(QComboBox& combo, int length)
{
    // Only an editable box has a line edit; for others there is nothing to limit.
    if (QLineEdit* edit = combo.lineEdit())
        edit->setMaxLength(length);
}

} // namespace

void FillComboWithVehicles(QComboBox& combo, const CVehicleVect* vehicles)
{
    FillCombo(combo, vehicles != nullptr ? *vehicles : CVehicleVect::Instance());
}

void FillComboWithVenues(QComboBox& combo, const CVenueVect* venues)
{
    FillCombo(combo, venues != nullptr ? *venues : CVenueVect::Instance());
}

CVehicle* GetComboVehicle(const QComboBox& combo)
{
    return static_cast<CVehicle*>(ComboRecord(combo));
}

CVenue* GetComboVenue(const QComboBox& combo)
{
    return static_cast<CVenue*>(ComboRecord(combo));
}

bool SelectComboVehicle(QComboBox& combo, const CVehicle* vehicle)
{
    return SelectRecord(combo, vehicle);
}

bool SelectComboVenue(QComboBox& combo, const CVenue* venue)
{
    return SelectRecord(combo, venue);
}

// The first pass selects the first recent name equal to the driver, letter case aside. Without a
// match the driver is put into the local block and the second pass lists again. The second pass
// returns either way, so an empty driver, which AddRecentDriver ignores, ends with nothing
// selected.
void FillDriverCombo(QComboBox& combo, VEHICLE_DETAILS block)
{
    const std::string driver = LowerCaseString(ReadDetailsText(block.Driver));
    for (int pass = 0; pass < 2; ++pass) {
        combo.clear();
        LimitText(combo, kDriverNameMax);
        bool selected = false;
        for (const auto& entry : block.RecentDrivers) {
            const std::string name = ReadDetailsText(entry);
            if (name.empty())
                continue;
            combo.addItem(AnsiToUnicode(name));
            if (!selected && LowerCaseString(name) == driver) {
                combo.setCurrentIndex(combo.count() - 1);
                selected = true;
            }
        }
        if (!selected)
            combo.setCurrentIndex(-1);
        if (selected || pass == 1)
            return;
        AddRecentDriver(ReadDetailsText(block.Driver), block);
    }
}

void StoreDriverCombo(const QComboBox& combo, VEHICLE_DETAILS& block)
{
    // Trimmed before the cut, so leading blanks do not use up the 63 characters.
    WriteDetailsText(block.Driver, TrimString(UnicodeToAnsi(combo.currentText())).substr(0, kDriverNameMax));
    const int count = std::min(combo.count(), kRecentDriverCount);
    for (int i = 0; i < count; ++i)
        WriteDetailsText(block.RecentDrivers[i], TrimString(UnicodeToAnsi(combo.itemText(i))).substr(0, kDriverNameMax));
}
