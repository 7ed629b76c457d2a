/*
 * Supplies the KVR logger's fixed lists: old file masks, peripheral types, connection types and
 * discovery services.
 */
#include "device/kvr/dev_wft.h"

#include "device/discovery_service_registry.h"

void Dev_WFT::GetOldFileFilter(QString& description, QString& mask)
{
    description = QStringLiteral("*.K10 ... *.K16");
    mask = QStringLiteral("*.K10;*.K11;*.K12;*.K13;*.K14;*.K15;*.K16");
}

std::vector<std::int16_t> Dev_WFT::GetSlaveHardwareTypes()
{
    // RQV2, RQV3, HQV, HQV3, NQV3, GEX, ZGEX, J444, J412: never the logger itself or BKY.
    return {0, 3, 2, 8, 10, 1, 7, 4, 5};
}

std::vector<eCONNECTION_TYPES>& Dev_WFT::GetConnectionTypes()
{
    // Filled on the first call only. Callers share this one list by reference, so a change made by
    // one is seen by the rest.
    static std::vector<eCONNECTION_TYPES> types;
    if (types.empty()) {
        types.push_back(CONNECTION_TYPE_CAN);
        types.push_back(CONNECTION_TYPE_IP);
    }
    return types;
}

bool Dev_WFT::GetDiscoveryServiceTypes(std::vector<std::string>& types)
{
    // Appends without clearing, so existing entries stay and a second call on the same list adds
    // both names again.
    types.push_back("_quarn-gw-can._udp");
    types.push_back("_quarn-0E._udp");
    return !types.empty();
}

void Dev_WFT::RegisterDiscoveryServiceTypes()
{
    std::vector<std::string> types;
    if (!GetDiscoveryServiceTypes(types))
        return;
    IDiscoveryServiceRegistry& manager = GetDiscoveryServiceRegistry();
    for (const std::string& type : types)
        manager.AddServiceType(type);
}
