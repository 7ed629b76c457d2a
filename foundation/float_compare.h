#pragma once

// Whether x is the whole number n, within 0.0001 (exclusive).
inline bool FloatsEqual(double x, int n)
{
    return n - 0.0001 < x && x < n + 0.0001;
}
