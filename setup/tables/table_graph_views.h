#pragma once

#include "setup/tables/aux_table_records.h"

#include <QDialog>

#include <memory>

class QWidget;

// The graph windows of the table editors (TFormView2DGraph and
// TFormView3DGraph), modal over a table that they only read. Until the graph
// views are installed, asking for one says that the graph is not available
// yet and gives none.
class ITableGraphViews {
public:
    virtual ~ITableGraphViews() = default;
    virtual std::unique_ptr<QDialog> CreateView2DGraph(const AUX_TABLE_2D* table, QWidget* owner) = 0;
    virtual std::unique_ptr<QDialog> CreateView3DGraph(const AUX_TABLE_3D* table, QWidget* owner) = 0;
};

// The views in use: the installed ones, else the stand-in that has none.
ITableGraphViews& GetTableGraphViews();
// Installs views (not owned; null brings back the stand-in) and returns the previous ones.
ITableGraphViews* SetTableGraphViews(ITableGraphViews* views);
