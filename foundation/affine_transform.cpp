#include "foundation/affine_transform.h"

void CAffineTransform::Reset()
{
    m.fill(0.0);
}

void CAffineTransform::SetIdentity()
{
    Reset();
    m[0] = m[4] = m[8] = 1.0;
}

void CAffineTransform::TransformPoint(double& x, double& y) const
{
    const double x0 = x;
    const double y0 = y;
    x = m[0] * x0 + m[1] * y0 + m[2];
    y = m[3] * x0 + m[4] * y0 + m[5];
}

bool CAffineTransform::Invert()
{
    const double a = m[0], b = m[1], c = m[2];
    const double d = m[3], e = m[4], f = m[5];
    const double g = m[6], h = m[7], i = m[8];
    const double A = e * i - h * f;
    const double B = -(d * i - f * g);
    const double C = d * h - e * g;
    const double det = a * A + b * B + c * C;
    if (det == 0.0)
        return false;
    m = {A / det, -(b * i - c * h) / det, (b * f - c * e) / det,
         B / det, (a * i - c * g) / det,  -(a * f - c * d) / det,
         C / det, -(a * h - b * g) / det, (a * e - b * d) / det};
    return true;
}
