#include "details/detail_combos.h"

#include "details/event_details.h"
#include "platform/ansi_text.h"

#include <QComboBox>

#include <vector>

namespace {

template <class Record>
void Fill(QComboBox& combo, const std::vector<Record*>& records)
{
    combo.clear();
    for (Record* record : records)
        combo.addItem(AnsiToUnicode(record->GetName()), QVariant::fromValue(reinterpret_cast<quintptr>(record)));
}

template <class Record>
Record* Selected(const QComboBox& combo)
{
    const int index = combo.currentIndex();
    return index < 0 ? nullptr : reinterpret_cast<Record*>(combo.itemData(index).value<quintptr>());
}

bool Select(QComboBox& combo, const void* record)
{
    if (record == nullptr)
        return false;
    const int index = combo.findData(QVariant::fromValue(reinterpret_cast<quintptr>(record)));
    if (index < 0)
        return false;
    combo.setCurrentIndex(index);
    return true;
}

} // namespace

void FillComboWithVehicles(QComboBox& combo)
{
    Fill(combo, GetEventDetails().GetVehicles());
}

void FillComboWithVenues(QComboBox& combo)
{
    Fill(combo, GetEventDetails().GetVenues());
}

CVehicle* GetComboVehicle(const QComboBox& combo)
{
    return Selected<CVehicle>(combo);
}

CVenue* GetComboVenue(const QComboBox& combo)
{
    return Selected<CVenue>(combo);
}

bool SelectComboVehicle(QComboBox& combo, const CVehicle* vehicle)
{
    return Select(combo, vehicle);
}

bool SelectComboVenue(QComboBox& combo, const CVenue* venue)
{
    return Select(combo, venue);
}
