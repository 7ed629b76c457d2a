#pragma once

#include "setup/tables/aux_table_records.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class DisplayUnits;
class QWidget;

// How a table graph names and shows one of its axes: the channel, its
// display unit and decimals, and a stored table number's value in that unit.
struct TableGraphAxis {
    QString Name;
    QString Unit;
    int Decimals = 0;
    // Null shows the stored number itself.
    std::function<double(std::int16_t raw)> Value;
    double ValueOf(std::int16_t raw) const { return Value ? Value(raw) : raw; }
};

// 2D: X the input, Y the output. 3D: X and Y the inputs, Z the output.
struct TableGraphAxes {
    TableGraphAxis X;
    TableGraphAxis Y;
    TableGraphAxis Z;
};

// An axis of the channel named, in the units given.
TableGraphAxis MakeTableGraphAxis(const QString& channelName, const DisplayUnits& units);

// The graph windows of the table editors (TFormView2DGraph and
// TFormView3DGraph), modal over a table that they only read. Until the graph
// views are installed, asking for one says that the graph is not available
// yet and gives none.
class ITableGraphViews {
public:
    virtual ~ITableGraphViews() = default;
    virtual std::unique_ptr<QDialog> CreateView2DGraph(const AUX_TABLE_2D* table, const TableGraphAxes& axes,
                                                       QWidget* owner) = 0;
    virtual std::unique_ptr<QDialog> CreateView3DGraph(const AUX_TABLE_3D* table, const TableGraphAxes& axes,
                                                       QWidget* owner) = 0;
};

// The views in use: the installed ones, else the stand-in that has none.
ITableGraphViews& GetTableGraphViews();
// Installs views (not owned; null brings back the stand-in) and returns the previous ones.
ITableGraphViews* SetTableGraphViews(ITableGraphViews* views);
