#pragma once

#include <QString>

#include <cstdint>
#include <functional>

class DisplayUnits;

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
