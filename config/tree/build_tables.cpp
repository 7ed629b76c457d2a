/*
 * Builds "Tables" with a "3D" and a "2D" group, both filled by the shared item helper. The helper
 * names and numbers each table's system, passes it to the lambda for its channels and then
 * finishes it; the groups and "Tables" are finished here.
 */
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
    // One count serves both groups. A zero or negative device count leaves both groups without
    // tables but still creates them.
    const std::int64_t count = tree_items::ExaminedCount(Dev::GetAuxTableCount(), kAuxTableRoom);
    System* tables = CreateSystem("Tables", 37, parent);

    System* group3D = CreateSystem("3D", 38, tables);
    // The 0 after count is the output offset used for naming, so it must match the "Output" field
    // in the lambda.
    tree_items::AddItemSystems(*this, group3D, block, 0, kTable3DBytes, count, 0, 39,
                               [this](System* table, const CTreeImageView& record) {
                                   AddOutputField(table, record, 0, "Output");
                                   AddInputField(table, record, 4, "X axis input");
                                   AddInputField(table, record, 56, "Y axis input");
                               });
    FinishSystem(group3D);

    System* group2D = CreateSystem("2D", 40, tables);
    // Numbering starts again at 1 here, as the helper counts within each call.
    tree_items::AddItemSystems(*this, group2D, block, kTables2DOffset, kTable2DBytes, count, 0, 41,
                               [this](System* table, const CTreeImageView& record) {
                                   AddOutputField(table, record, 0, "Output");
                                   AddInputField(table, record, 4, "Axis input");
                               });
    FinishSystem(group2D);
    FinishSystem(tables);
}

template void CDeviceConfigTree<Dev_WFT>::BuildTableSystems(System*, const CTreeImageView&);
template void CDeviceConfigTree<Dev_RQV3>::BuildTableSystems(System*, const CTreeImageView&);
template void CDeviceConfigTree<Dev_NQV3>::BuildTableSystems(System*, const CTreeImageView&);
template void CDeviceConfigTree<Dev_HQV3>::BuildTableSystems(System*, const CTreeImageView&);
