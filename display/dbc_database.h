#pragma once

#include "comms/dbc_database.h"

class CPanelStudioChannels;

// Fills an empty database from the model's stored transmit table (not its
// list) and the configuration's channel dictionary.
void BuildCanDatabase(const CPanelStudioChannels& model, DbcDatabase& database);
