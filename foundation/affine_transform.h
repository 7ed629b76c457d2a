#pragma once

#include <array>

// Maps points between two plane coordinate systems (data values and pixels)
// with a 3 by 3 matrix stored by rows; its third row only matters when
// inverting.
class CAffineTransform {
public:
    // All elements 0.
    CAffineTransform() = default;
    CAffineTransform(const CAffineTransform& other) = default;
    CAffineTransform& operator=(const CAffineTransform& other) = default;

    void Reset();
    void SetIdentity();

    // (x, y) becomes (a·x + b·y + c, d·x + e·y + f).
    void TransformPoint(double& x, double& y) const;
    // Replaces the matrix by its inverse. Returns false, leaving the matrix as
    // it was, when it has none (determinant 0).
    bool Invert();

    // Elements by row and column, 0 to 2.
    double& At(int row, int column) { return m[row * 3 + column]; }
    double At(int row, int column) const { return m[row * 3 + column]; }

private:
    std::array<double, 9> m{};
};
