#pragma once

namespace qrn {

class IQuantity;
class IUnit;

// A visitor over quantities and their units; each call answers true to go on.
class IUnitsAction {
public:
    // Before the units of a quantity are visited.
    virtual bool BeginQuantity(IQuantity* quantity) = 0;
    // After them, also when BeginQuantity or a visit answered false.
    virtual bool EndQuantity(IQuantity* quantity) = 0;
    virtual bool VisitUnit(IUnit* unit) = 0;

protected:
    ~IUnitsAction() = default;
};

} // namespace qrn
