/*
 * Serves the units interface by looking up a call's member in a table and running the function
 * listed with it on the shared model. Signature and Serve use the same table: the first tells the
 * caller which arguments to read, the second passes them to the function by position. Quantities
 * and units are sought by name for each call, and a name that isn't there becomes an error reply.
 */
#include "service/dbus/units_bus_object.h"

#include "service/dbus/interface_description.h"
#include "service/units/quantity_mgr.h"

#include <QStringList>

#include <string>

namespace qrn::bus {

namespace {

QString Utf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

CBusMessage NotFound(const CBusMessage& call, const QString& text)
{
    return call.createErrorReply(QLatin1String(kErrorPrefix) + QLatin1String("NotFound"), text);
}

// By the unit's own name only: a lookup shows what the model holds and never
// makes a placeholder.
CUnit* FindUnit(const CQuantity& quantity, const QString& name)
{
    // The search compares each unit's GetName with the whole wanted name, case included; the map's
    // keys play no part.
    CQuantity::UnitMap units;
    quantity.CopyUnits(units);
    const std::string wanted = name.toStdString();
    for (const auto& entry : units) {
        if (entry.second->GetName() == wanted)
            return entry.second.get();
    }
    return nullptr;
}

// The unit the call names by its quantity and its own name; null with the
// error to answer when either is missing.
CUnit* CalledUnit(const CQuantityMgr& model, const CBusMessage& call, const QVariantList& arguments,
                  CBusMessage* error)
{
    // QVariantList::value gives an invalid variant past the end and that reads as an empty string,
    // so a short list leads to a lookup by empty name, not to a read out of bounds.
    const QString quantityName = arguments.value(0).toString();
    const QString unitName = arguments.value(1).toString();
    CQuantity* quantity = model.FindQuantityObject(quantityName.toStdString());
    if (!quantity) {
        *error = NotFound(call, QStringLiteral("No quantity %1").arg(quantityName));
        return nullptr;
    }
    CUnit* unit = FindUnit(*quantity, unitName);
    if (!unit)
        *error = NotFound(call, QStringLiteral("No unit %1 in %2").arg(unitName, quantityName));
    return unit;
}

CBusMessage ListQuantities(const CQuantityMgr& model, const CBusMessage& call, const QVariantList&)
{
    CQuantityMgr::QuantityMap quantities;
    model.CopyQuantities(quantities);
    QStringList names;
    for (const auto& entry : quantities)
        names << QString::fromStdWString(entry.second->GetNameW());
    return call.createReply(QVariant(names));
}

CBusMessage GetQuantity(const CQuantityMgr& model, const CBusMessage& call, const QVariantList& arguments)
{
    CQuantity* quantity = model.FindQuantityObject(arguments.value(0).toString().toStdString());
    if (!quantity)
        return NotFound(call, QStringLiteral("No quantity %1").arg(arguments.value(0).toString()));
    CQuantity::UnitMap units;
    quantity->CopyUnits(units);
    QStringList names;
    for (const auto& entry : units)
        names << Utf8(entry.second->GetName());
    return call.createReply(
        {QString::fromStdWString(quantity->GetDescription()), Utf8(quantity->GetDimensionText()), names});
}

CBusMessage GetUnit(const CQuantityMgr& model, const CBusMessage& call, const QVariantList& arguments)
{
    // CalledUnit fills the error only when it returns null, so it may be sent on that path alone.
    CBusMessage error;
    const CUnit* unit = CalledUnit(model, call, arguments, &error);
    if (!unit)
        return error;
    return call.createReply({QString::fromStdWString(unit->GetDescription()), QString::fromStdWString(unit->GetSymbol())});
}

CBusMessage ToBase(const CQuantityMgr& model, const CBusMessage& call, const QVariantList& arguments)
{
    CBusMessage error;
    const CUnit* unit = CalledUnit(model, call, arguments, &error);
    return unit ? call.createReply(unit->ToBase(arguments.value(2).toDouble())) : error;
}

CBusMessage FromBase(const CQuantityMgr& model, const CBusMessage& call, const QVariantList& arguments)
{
    CBusMessage error;
    const CUnit* unit = CalledUnit(model, call, arguments, &error);
    return unit ? call.createReply(unit->FromBase(arguments.value(2).toDouble())) : error;
}

struct Member {
    const char* name;
    const char* signature;
    CBusMessage (*serve)(const CQuantityMgr& model, const CBusMessage& call, const QVariantList& arguments);
};

// The functions take their arguments by position, so signature and function must change together:
// with "ssd" the quantity is argument 0, the unit 1 and the value to convert 2.
const Member kMembers[] = {
    {"ListQuantities", "", &ListQuantities}, {"GetQuantity", "s", &GetQuantity}, {"GetUnit", "ss", &GetUnit},
    {"ToBase", "ssd", &ToBase},              {"FromBase", "ssd", &FromBase},
};

const Member* FindMember(const QString& name)
{
    for (const Member& member : kMembers) {
        if (name == QLatin1String(member.name))
            return &member;
    }
    return nullptr;
}

} // namespace

CUnitsBusObject::CUnitsBusObject(CQuantityMgr& model) : m_model(model)
{
    // Pairs with the Release in the destructor. The class can't be copied, which keeps the two
    // calls one to one.
    m_model.AddRef();
}

CUnitsBusObject::~CUnitsBusObject()
{
    m_model.Release();
}

const char* CUnitsBusObject::Signature(const QString& member)
{
    const Member* found = FindMember(member);
    return found ? found->signature : nullptr;
}

CBusMessage CUnitsBusObject::Serve(const CBusMessage& call, const QVariantList& arguments)
{
    // The lookup isn't checked here: Signature must have returned non-null for the same member
    // before.
    return FindMember(call.member())->serve(m_model, call, arguments);
}

} // namespace qrn::bus
