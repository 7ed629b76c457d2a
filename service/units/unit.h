#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qrn {

class IQuantity;
class IUnitsAction;

// A unit of one quantity: value in the unit = base value x factor + offset.
class IUnit {
public:
    virtual void GetScale(double* factor, double* offset) const = 0;
    virtual void SetScale(double factor, double offset) = 0;
    virtual std::wstring GetDescription() const = 0;
    virtual std::wstring GetSymbol() const = 0;
    virtual std::string GetName() const = 0;
    // Null while the unit belongs to no quantity.
    virtual IQuantity* GetQuantity() const = 0;
    virtual double GetFactor() const = 0;
    virtual double GetOffset() const = 0;
    // In place, from the unit to the base.
    virtual void ToBaseArray(double* values, std::uint32_t count) const = 0;
    virtual double ToBase(double value) const = 0;
    virtual double ToBaseDelta(double difference) const = 0;
    // In place, from the base to the unit.
    virtual void FromBaseArray(double* values, std::uint32_t count) const = 0;
    virtual double FromBase(double value) const = 0;
    virtual double FromBaseDelta(double difference) const = 0;
    // The action's VisitUnit of this unit.
    virtual bool Accept(IUnitsAction* action) = 0;
    virtual bool IsMarked() const = 0;

protected:
    ~IUnit() = default;
};

// A unit with its name (UTF-8, exact), its symbol and the further names it
// is found under. Its quantity creates it and owns it; a factor of 0 is not
// refused, and conversions to the base then give the IEEE result.
class CUnit : public IUnit {
public:
    CUnit() = default;
    CUnit(const CUnit&) = delete;
    CUnit& operator=(const CUnit&) = delete;
    virtual ~CUnit() = default;

    // An empty symbol becomes the name's wide form. Always true.
    bool Init(const std::wstring& description, const std::string& name, const std::wstring& symbol, bool marked);
    void SetQuantity(IQuantity* quantity); // not owned
    void SetDescription(const std::wstring& description);
    // Kept as given, even empty.
    void SetSymbol(const std::wstring& symbol);
    // The further names, made empty on the first request.
    std::vector<std::string>& GetAliases();
    // The name or an alias, compared exactly.
    bool HasName(const std::string& name) const;

    void GetScale(double* factor, double* offset) const override;
    void SetScale(double factor, double offset) override;
    std::wstring GetDescription() const override;
    std::wstring GetSymbol() const override;
    std::string GetName() const override;
    IQuantity* GetQuantity() const override;
    double GetFactor() const override;
    double GetOffset() const override;
    void ToBaseArray(double* values, std::uint32_t count) const override;
    double ToBase(double value) const override;
    double ToBaseDelta(double difference) const override;
    void FromBaseArray(double* values, std::uint32_t count) const override;
    double FromBase(double value) const override;
    double FromBaseDelta(double difference) const override;
    bool Accept(IUnitsAction* action) override;
    bool IsMarked() const override;

private:
    IQuantity* m_quantity = nullptr; // not owned
    std::wstring m_description;
    std::string m_name;
    std::wstring m_symbol;
    bool m_marked = false;
    std::unique_ptr<std::vector<std::string>> m_aliases;
    double m_factor = 1.0;
    double m_offset = 0.0;
};

} // namespace qrn
