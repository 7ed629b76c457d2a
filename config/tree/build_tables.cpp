#include "config/tree/build_item_system.h"
#include "config/tree/calc_item_sections.h"

// Auxiliary tables: "Tables" with the groups "3D" and "2D", one system per
// table with its output and axis inputs. No output is 32-bit.
template <class Dev>
void CDeviceConfigTree<Dev>::BuildTableSystems(System* parent, const CTreeImageView& block)
{
    using namespace calc_sections;
    if (!block)
        return;
    const std::int64_t count = tree_items::ExaminedCount(Dev::GetAuxTableCount(), kAuxTableRoom);
    System* tables = CreateSystem("Tables", 37, parent);

    System* group3D = CreateSystem("3D", 38, tables);
    for (std::int64_t i = 0; i < count; ++i) {
        const CTreeImageView table = block.Record(0, kTable3DBytes, i, count);
        System* system = tree_items::CreateItemSystem(*this, table, 0, i + 1, 39, group3D);
        AddOutputField(system, table, 0, "Output");
        AddInputField(system, table, 4, "X axis input");
        AddInputField(system, table, 56, "Y axis input");
        FinishSystem(system);
    }
    FinishSystem(group3D);

    System* group2D = CreateSystem("2D", 40, tables);
    for (std::int64_t i = 0; i < count; ++i) {
        const CTreeImageView table = block.Record(kTables2DOffset, kTable2DBytes, i, count);
        System* system = tree_items::CreateItemSystem(*this, table, 0, i + 1, 41, group2D);
        AddOutputField(system, table, 0, "Output");
        AddInputField(system, table, 4, "Axis input");
        FinishSystem(system);
    }
    FinishSystem(group2D);
    FinishSystem(tables);
}

template void CDeviceConfigTree<Dev_WFT>::BuildTableSystems(System*, const CTreeImageView&);
template void CDeviceConfigTree<Dev_RQV3>::BuildTableSystems(System*, const CTreeImageView&);
template void CDeviceConfigTree<Dev_NQV3>::BuildTableSystems(System*, const CTreeImageView&);
template void CDeviceConfigTree<Dev_HQV3>::BuildTableSystems(System*, const CTreeImageView&);
