#pragma once

// Design of half-band polyphase IIR filters (two parallel chains of first-order all-pass cells
// in z^-2) with an elliptic response: given the number of coefficients and the width of the
// transition band, the coefficients of both chains.
namespace hiir
{
class PolyphaseIir2Designer
{
public:
    // Fills coefs[0 .. nbr_coefs-1] for the given transition bandwidth (a fraction of the
    // sample rate, 0 < transition_bw < 0.5). Even indices belong to the first chain, odd ones
    // to the second.
    static void compute_coefs_spec_order_tbw (double coefs[], int nbr_coefs, double transition_bw);

    // Stop-band attenuation in dB that nbr_coefs coefficients reach for transition_bw.
    static double compute_atten_from_order_tbw (int nbr_coefs, double transition_bw);

private:
    static void compute_transition_param (double& k, double& q, double transition_bw);
    static double compute_coef (int index, double k, double q, int order);
};
} // namespace hiir
