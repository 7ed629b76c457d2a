#pragma once

#include "comms/dbc_reader.h"
#include "commssetup/can_database_import.h"

#include <QString>

#include <vector>

class QWidget;
class TFormMemoMessageBox;

// The outcome of a CAN database import or export, every line of it.

// What was not imported, not read, imported with a warning or a note, and
// the sections read past: nothing is cut.
std::vector<QString> CanDatabaseImportReport(const DbcReading& reading, const CanDatabaseImportResult& result);

// Gives the box the lines under the top text, the box wide and high enough
// for them within the work area of the owner's screen: a line wider than
// that wraps, and the list scrolls down past its height. The lines are
// given up as the box takes them.
void FillCanDatabaseReport(TFormMemoMessageBox& box, const QWidget* owner, const QString& caption, const QString& top,
                           std::vector<QString> lines);

// The box filled, shown modally.
void ShowCanDatabaseReport(QWidget* owner, const QString& caption, const QString& top, std::vector<QString> lines);
