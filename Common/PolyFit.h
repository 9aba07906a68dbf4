#pragma once
#include <cstddef>
#include <vector>

// Least-squares polynomial fit of ys over xs (forward) and of xs over ys
// (inverse), by the normal equations and plain Gaussian elimination.
class PolyFit
{
public:
    static constexpr int maxDegree = 10;       // room in the coefficient arrays
    static constexpr int maxFitDegree = 9;     // highest degree a fit accepts
    static constexpr int rows = maxDegree + 1; // unknowns at most
    static constexpr int cols = maxDegree + 2; // with the right-hand side

    PolyFit() { Reset(); }

    std::vector<double> xs;
    std::vector<double> ys;
    int degree = 0;
    double matrix[rows][cols];
    size_t count = 0;     // set by the owner
    bool valid = false;   // set by the owner
    double forward[rows]; // y = sum forward[i] * x^i
    double inverse[rows]; // x = sum inverse[i] * y^i

    void Reset();
    void FitForward();
    void FitInverse();

private:
    // Fits b as a polynomial of a into coef; does nothing for unusable input.
    void Fit(const std::vector<double>& a, const std::vector<double>& b, double* coef);
};
