#pragma once

#include "details/details_collection.h"

class QComboBox;

// Combo boxes that list records by display name, each item standing for its
// record, and the driver box of a vehicle. A null collection means the
// process-wide one.

void FillComboWithVehicles(QComboBox& combo, const CVehicleVect* vehicles = nullptr);
void FillComboWithVenues(QComboBox& combo, const CVenueVect* venues = nullptr);
// The selected item's record, null when nothing is selected.
CVehicle* GetComboVehicle(const QComboBox& combo);
CVenue* GetComboVenue(const QComboBox& combo);
// Selects the record's item; false, the selection kept, for null or a record
// not listed.
bool SelectComboVehicle(QComboBox& combo, const CVehicle* vehicle);
bool SelectComboVenue(QComboBox& combo, const CVenue* venue);

// Lists the recent drivers with the current one selected, putting it at the
// top of the list first when it is not there. The block is the caller's
// copy: the record is not changed.
void FillDriverCombo(QComboBox& combo, VEHICLE_DETAILS block);
// Takes the typed driver and the listed names into the block, trimmed.
void StoreDriverCombo(const QComboBox& combo, VEHICLE_DETAILS& block);
