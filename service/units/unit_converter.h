#pragma once

#include <cstdint>

namespace qrn {

class IUnit;

// Two units of one quantity folded into one linear map. The caller that got
// one owns it and ends it with Release.
class IUnitConverter {
public:
    virtual void Release() = 0;
    // In place; an identity converter leaves the values as they are.
    virtual void ConvertArray(double* values, std::uint32_t count) const = 0;
    virtual double Convert(double value) const = 0;

protected:
    ~IUnitConverter() = default;
};

// From a value in the source unit to the same value in the target unit: the
// source's ToBase followed by the target's FromBase, as one multiplication
// and one addition. The scales are read once, when it is made.
class CUnitConverter final : public IUnitConverter {
public:
    // An identity when either unit is missing or both are the same.
    CUnitConverter(const IUnit* source, const IUnit* target);
    CUnitConverter(const CUnitConverter&) = delete;
    CUnitConverter& operator=(const CUnitConverter&) = delete;

    void Release() override;
    void ConvertArray(double* values, std::uint32_t count) const override;
    double Convert(double value) const override;

    bool IsIdentity() const { return m_identity; }
    double GetFactor() const { return m_factor; }
    double GetOffset() const { return m_offset; }

private:
    ~CUnitConverter() = default;

    bool m_identity = true;
    double m_factor = 1.0;
    double m_offset = 0.0;
};

} // namespace qrn
