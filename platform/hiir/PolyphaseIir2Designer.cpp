/*
 * Designs the coefficients of an elliptic half-band filter that is split into two all-pass chains.
 * compute_transition_param turns the transition bandwidth into the selectivity k and the nome q.
 * compute_coef evaluates two theta series at one pole position to get one coefficient. The public
 * methods first get k and q, then either fill every coefficient or apply the attenuation formula.
 */
#include "hiir/PolyphaseIir2Designer.h"
#include <cassert>
#include <cmath>

namespace hiir
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double seriesEnd = 1e-100; // a theta-series term below this ends the sum
} // namespace

void PolyphaseIir2Designer::compute_transition_param (double& k, double& q, double transition_bw)
{
    // Selectivity of the elliptic half-band filter and its nome q.
    const double t = std::tan ((1.0 - 2.0 * transition_bw) * pi / 4.0);
    // Example: a transition_bw of 0.1 gives tan(0.2π) ≈ 0.7265, so k ≈ 0.528.
    k = t * t;
    const double kk = std::pow (1.0 - k * k, 0.25);
    const double e = 0.5 * (1.0 - kk) / (1.0 + kk);
    const double e4 = e * e * e * e;
    // Continuing the example, kk ≈ 0.922 and e ≈ 0.0204; the higher powers of e barely change it,
    // so q stays near 0.0204.
    q = e * (1.0 + e4 * (2.0 + e4 * (15.0 + 150.0 * e4)));
}

double PolyphaseIir2Designer::compute_coef (int index, double k, double q, int order)
{
    const int c = index + 1;

    // Numerator and denominator theta series of the elliptic function at the pole position.
    double numerator = 0.0;
    for (int m = 0;; ++m)
    {
        const double term = std::pow (q, m * (m + 1.0)) * std::sin ((2 * m + 1) * c * pi / order);
        numerator += (m % 2 == 0 ? term : -term);
        // With 0 < q < 1 the terms shrink quickly; the cap of 1000 terms bounds the loop if they
        // do not.
        if (std::abs (term) < seriesEnd || m > 1000)
            break;
    }
    numerator *= std::pow (q, 0.25);

    double denominator = 0.5;
    for (int m = 1;; ++m)
    {
        const double term = std::pow (q, static_cast<double> (m) * m) * std::cos (2.0 * m * c * pi / order);
        denominator += (m % 2 == 0 ? term : -term);
        if (std::abs (term) < seriesEnd || m > 1000)
            break;
    }

    const double w = numerator / denominator;
    const double w2 = w * w;
    const double x = std::sqrt ((1.0 - w2 * k) * (1.0 - w2 / k)) / (1.0 + w2);
    return (1.0 - x) / (1.0 + x);
}

void PolyphaseIir2Designer::compute_coefs_spec_order_tbw (double coefs[], int nbr_coefs, double transition_bw)
{
    assert (coefs != nullptr);
    assert (nbr_coefs > 0);
    assert (transition_bw > 0.0 && transition_bw < 0.5);

    double k = 0.0;
    double q = 0.0;
    compute_transition_param (k, q, transition_bw);
    // For example, eight coefficients give order 17.
    const int order = 2 * nbr_coefs + 1;
    for (int i = 0; i < nbr_coefs; ++i)
        coefs[i] = compute_coef (i, k, q, order);
}

double PolyphaseIir2Designer::compute_atten_from_order_tbw (int nbr_coefs, double transition_bw)
{
    double k = 0.0;
    double q = 0.0;
    compute_transition_param (k, q, transition_bw);
    const int order = 2 * nbr_coefs + 1;
    const double a = 4.0 * std::pow (q, order * 0.5);
    // Example: 8 coefficients at a transition_bw of 0.1 (q ≈ 0.0204) give a ≈ 1.7e-14, which is
    // about 138 dB.
    return -10.0 * std::log10 (a / (1.0 + a));
}
} // namespace hiir
