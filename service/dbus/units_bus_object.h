#pragma once

#include "service/dbus/bus_message.h"

#include <QString>

namespace qrn {
class CQuantityMgr;
}

namespace qrn::bus {

inline constexpr const char* kUnitsPath = "/org/quarn/Discovery2/units";
inline constexpr const char* kUnitsInterface = "org.quarn.Discovery2.Units";

// The quantities and units of a model, read-only: their names, texts and
// dimensions, and conversions of values between a unit and its quantity's
// base. Each call reads the model as it is then; a missing quantity or unit
// is a NotFound error. The owner's thread alone calls it and uses the model.
class CUnitsBusObject {
public:
    // Holds the model until it ends.
    explicit CUnitsBusObject(CQuantityMgr& model);
    ~CUnitsBusObject();
    CUnitsBusObject(const CUnitsBusObject&) = delete;
    CUnitsBusObject& operator=(const CUnitsBusObject&) = delete;

    // The signature of the member's arguments; null for no such member.
    static const char* Signature(const QString& member);
    // The answer to a call of a member whose arguments were read and are of
    // its signature.
    CBusMessage Serve(const CBusMessage& call, const QVariantList& arguments);

private:
    CQuantityMgr& m_model;
};

} // namespace qrn::bus
