/*
 * Fits polynomials by least squares. FitForward fits ys over xs into forward, and FitInverse fits
 * xs over ys into inverse. Both go through Fit, which fills the shared matrix, eliminates and
 * back-substitutes. Set xs, ys and degree before either call; Reset zeroes them all.
 */
#include "PolyFit.h"

#include <cmath>

void PolyFit::Reset()
{
    for (auto& row : matrix)
        for (double& cell : row)
            cell = 0;
    for (int i = 0; i < rows; ++i) {
        forward[i] = 0;
        inverse[i] = 0;
    }
    degree = 0;
    count = 0;
    valid = false;
    xs.clear();
    ys.clear();
}

void PolyFit::FitForward() { Fit(xs, ys, forward); }

void PolyFit::FitInverse() { Fit(ys, xs, inverse); }

void PolyFit::Fit(const std::vector<double>& a, const std::vector<double>& b, double* coef)
{
    if (a.size() < 2 || a.size() != b.size() || degree < 0 || degree > maxFitDegree)
        return;
    const int n = degree + 1;

    // Normal equations, right-hand side in column n.
    for (int j = 0; j <= degree; ++j) {
        for (int c = 0; c <= n; ++c)
            matrix[j][c] = 0;
        for (size_t k = 0; k < a.size(); ++k) {
            // Row j gets the sum of a^j*b in column n and the sums of a^(j+l) in the columns
            // before it. For degree 1, row 0 is [N, Σa, Σb] and row 1 is [Σa, Σa², Σab].
            matrix[j][n] += std::pow(a[k], double(j)) * b[k];
            for (int l = 0; l <= degree; ++l)
                matrix[j][l] += std::pow(a[k], double(j + l));
        }
    }

    // Forward elimination without pivoting.
    for (int k = 1; k <= degree; ++k)
        for (int m = 0; m < k; ++m)
            for (int c = n; c >= 0; --c)
                matrix[k][c] -= matrix[m][c] * matrix[k][m] / matrix[m][m];

    // Back substitution.
    for (int i = degree; i >= 0; --i) {
        coef[i] = matrix[i][n] / matrix[i][i];
        for (int g = i + 1; g <= degree; ++g)
            coef[i] -= matrix[i][g] * coef[g] / matrix[i][i];
    }
}
