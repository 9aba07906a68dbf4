/*
 * Tests the least-squares fit PolyFit, whose samples, degree and coefficient arrays are public
 * fields that the tests fill and read directly. FitForward fits y as a polynomial in x, and
 * FitInverse fits x as a polynomial in y. The tests show that neither touches count or valid, and
 * that unusable input leaves both coefficient arrays unchanged. Reset zeroes the whole fit but
 * keeps the vectors' storage.
 */
#include "PolyFit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
void Fill(PolyFit& fit, const std::vector<double>& x, const std::vector<double>& y, int degree)
{
    // Reset comes first, so coefficients left from an earlier fit cannot leak into the next case.
    fit.Reset();
    fit.xs = x;
    fit.ys = y;
    fit.degree = degree;
}

double Eval(const double* c, int degree, double t)
{
    // p holds t to the power i, so for c = {1, 2} at t = 3 the sum is 1 + 2*3 = 7.
    double sum = 0, p = 1;
    for (int i = 0; i <= degree; ++i) {
        sum += c[i] * p;
        p *= t;
    }
    return sum;
}
} // namespace

TEST(PolyFit, NewFitIsReset)
{
    PolyFit fit;
    EXPECT_EQ(fit.degree, 0);
    EXPECT_EQ(fit.count, 0u);
    EXPECT_FALSE(fit.valid);
    EXPECT_TRUE(fit.xs.empty());
    for (int i = 0; i < PolyFit::rows; ++i) {
        EXPECT_EQ(fit.forward[i], 0);
        EXPECT_EQ(fit.inverse[i], 0);
        for (int c = 0; c < PolyFit::cols; ++c)
            EXPECT_EQ(fit.matrix[i][c], 0);
    }
}

TEST(PolyFit, StraightLineBothWays)
{
    PolyFit fit;
    Fill(fit, {0, 1, 2}, {1, 3, 5}, 1);
    fit.FitForward();
    fit.FitInverse();
    EXPECT_NEAR(fit.forward[0], 1, 1e-12);
    EXPECT_NEAR(fit.forward[1], 2, 1e-12);
    // Inverting y = 1 + 2x gives x = (y - 1) / 2, which is -0.5 + 0.5y.
    EXPECT_NEAR(fit.inverse[0], -0.5, 1e-12);
    EXPECT_NEAR(fit.inverse[1], 0.5, 1e-12);
    // The fit operations leave count and valid to the owner.
    EXPECT_EQ(fit.count, 0u);
    EXPECT_FALSE(fit.valid);
}

TEST(PolyFit, DegreeZeroIsTheMean)
{
    PolyFit fit;
    Fill(fit, {3, 7, 11, 20}, {2, 4, 9, 1}, 0);
    fit.FitForward();
    // The mean of 2, 4, 9 and 1 is 16 / 4 = 4. At degree zero the x values play no part, and
    // higher coefficients stay zero.
    EXPECT_DOUBLE_EQ(fit.forward[0], 4);
    EXPECT_EQ(fit.forward[1], 0);
}

TEST(PolyFit, RecoversAnExactCubic)
{
    const double c[] = {0.5, -1.25, 0.75, 0.125};
    std::vector<double> x, y;
    // Thirteen samples from x = -3 to 3 in steps of 0.5, well over the four a cubic needs.
    for (int i = -6; i <= 6; ++i) {
        x.push_back(i * 0.5);
        y.push_back(Eval(c, 3, i * 0.5));
    }
    PolyFit fit;
    Fill(fit, x, y, 3);
    fit.FitForward();
    for (int i = 0; i <= 3; ++i)
        EXPECT_NEAR(fit.forward[i], c[i], 1e-9) << "coefficient " << i;
}

TEST(PolyFit, UnusableInputLeavesCoefficientsAlone)
{
    struct Case
    {
        const char* what;
        std::vector<double> x, y;
        int degree;
    };
    const Case cases[] = {
        {"degree 10", {0, 1, 2, 3}, {1, 2, 3, 4}, 10},
        {"degree far too high", {0, 1, 2, 3}, {1, 2, 3, 4}, 1000},
        {"negative degree", {0, 1, 2, 3}, {1, 2, 3, 4}, -3},
        {"one sample", {1}, {2}, 1},
        {"no samples", {}, {}, 1},
        {"unequal sample counts", {0, 1, 2}, {1, 2}, 1},
    };
    for (const Case& c : cases) {
        PolyFit fit;
        Fill(fit, c.x, c.y, c.degree);
        // Sentinel values: any write by either fit would change them.
        for (int i = 0; i < PolyFit::rows; ++i) {
            fit.forward[i] = 100 + i;
            fit.inverse[i] = 200 + i;
        }
        fit.FitForward();
        fit.FitInverse();
        for (int i = 0; i < PolyFit::rows; ++i) {
            EXPECT_EQ(fit.forward[i], 100 + i) << c.what;
            EXPECT_EQ(fit.inverse[i], 200 + i) << c.what;
        }
    }
}

// The second fit runs FitInverse alone, so equal results show that the inverse is computed from
// the samples and not from forward.
TEST(PolyFit, InverseDoesNotDependOnForward)
{
    PolyFit a, b;
    const std::vector<double> x = {10, 200, 450, 700, 900, 1300, 1800, 2100};
    const std::vector<double> y = {80, 70, 55, 40, 25, 0, -30, -50};
    Fill(a, x, y, 6);
    Fill(b, x, y, 6);
    a.FitForward();
    a.FitInverse();
    b.FitInverse();
    for (int i = 0; i <= 6; ++i)
        EXPECT_EQ(a.inverse[i], b.inverse[i]) << i;
}

TEST(PolyFit, ResetClearsEverything)
{
    PolyFit fit;
    Fill(fit, {0, 1, 2}, {1, 3, 5}, 1);
    fit.FitForward();
    fit.FitInverse();
    fit.count = 3;
    fit.valid = true;
    const double* storage = fit.xs.data();
    fit.Reset();
    EXPECT_EQ(fit.degree, 0);
    EXPECT_EQ(fit.count, 0u);
    EXPECT_FALSE(fit.valid);
    EXPECT_TRUE(fit.xs.empty());
    EXPECT_TRUE(fit.ys.empty());
    EXPECT_GE(fit.xs.capacity(), 3u) << "storage is kept";
    EXPECT_EQ(fit.xs.data(), storage);
    for (int i = 0; i < PolyFit::rows; ++i) {
        EXPECT_EQ(fit.forward[i], 0);
        EXPECT_EQ(fit.inverse[i], 0);
        for (int c = 0; c < PolyFit::cols; ++c)
            EXPECT_EQ(fit.matrix[i][c], 0);
    }
}
