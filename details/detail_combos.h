#pragma once

class CVehicle;
class CVenue;
class QComboBox;

// Combo boxes of the event details' vehicles and venues: each item shows a
// record's name and carries the record.
void FillComboWithVehicles(QComboBox& combo);
void FillComboWithVenues(QComboBox& combo);
// The record of the selected item, or null.
CVehicle* GetComboVehicle(const QComboBox& combo);
CVenue* GetComboVenue(const QComboBox& combo);
// Selects the item of the record; false when it is not listed.
bool SelectComboVehicle(QComboBox& combo, const CVehicle* vehicle);
bool SelectComboVenue(QComboBox& combo, const CVenue* venue);
