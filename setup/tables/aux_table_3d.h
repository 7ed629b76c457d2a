#pragma once

#include "setup/tables/aux_table_records.h"

#include <cstddef>
#include <cstdint>

// How the 3D table editor reaches one table record, whatever room for points
// the record has.
class IAuxTable3D {
public:
    // The record; the editor reads and writes its first 4 bytes, the output.
    virtual AUX_TABLE_3D* GetTable() = 0;
    virtual AUX_TABLE_AXIS* GetXAxis() = 0;
    virtual AUX_TABLE_AXIS* GetYAxis() = 0;
    virtual std::int16_t GetValue(int x, int y) = 0;
    virtual void SetValue(int x, int y, std::int16_t value) = 0;
    virtual int GetMaxPoints() = 0;
    virtual std::int16_t* GetExtra1() = 0;
    // The 32-bit word is not aligned in the image: copy its 4 bytes.
    virtual void* GetExtra2() = 0;

protected:
    ~IAuxTable3D() = default;
};

// A 20 x 20 table over a record it does not own; made by its caller for the
// length of one editor.
class CAuxTable3D_20x20 : public IAuxTable3D {
public:
    explicit CAuxTable3D_20x20(AUX_TABLE_3D* table) : m_table(table) {}

    AUX_TABLE_3D* GetTable() override { return m_table; }
    AUX_TABLE_AXIS* GetXAxis() override { return &m_table->XAxis; }
    AUX_TABLE_AXIS* GetYAxis() override { return &m_table->YAxis; }
    // Points outside the table read as 0 and are not stored.
    std::int16_t GetValue(int x, int y) override { return Inside(x, y) ? m_table->Values[kPoints * x + y] : 0; }
    void SetValue(int x, int y, std::int16_t value) override
    {
        if (Inside(x, y))
            m_table->Values[kPoints * x + y] = value;
    }
    int GetMaxPoints() override { return kPoints; }
    // The records lie at even offsets of the image, so Extra1 is aligned.
    std::int16_t* GetExtra1() override
    {
        return reinterpret_cast<std::int16_t*>(Field(offsetof(AUX_TABLE_3D, Extra1)));
    }
    void* GetExtra2() override { return Field(offsetof(AUX_TABLE_3D, Extra2)); }

private:
    static constexpr int kPoints = aux_tables::kMaxPoints;
    std::uint8_t* Field(std::size_t offset) { return reinterpret_cast<std::uint8_t*>(m_table) + offset; }
    static bool Inside(int x, int y) { return x >= 0 && x < kPoints && y >= 0 && y < kPoints; }

    AUX_TABLE_3D* m_table;
};
