/*
 * Answers tuning queries through the master's entry points and treats any missing pointer or
 * unusable value as no retuning.
 */
#include "mts/MtsEspClient.h"
#include <cmath>

bool MtsEspClient::hasMaster() const noexcept
{
    if (master.hasMaster == nullptr || master.tuningTable == nullptr)
        return false;
    return master.tuningTable() != nullptr && master.hasMaster();
}

double MtsEspClient::retuningInSemitones (int note) const noexcept
{
    if (! hasMaster())
        return 0.0;
    const double* table = master.tuningTable();
    // The table is fetched again after hasMaster has called it, and it is checked again.
    if (table == nullptr)
        return 0.0;

    // Wraps any note into 0..127, so a note of -1 reads entry 127.
    const int n = ((note % 128) + 128) % 128;
    const double frequency = table[n];
    const double equalTempered = 440.0 * std::exp2 ((n - 69) / 12.0);
    // A zero, negative, NaN or infinite frequency gives no retuning.
    if (! (frequency > 0.0) || ! std::isfinite (frequency))
        return 0.0;
    // 12 / ln 2: semitones per natural-log unit of frequency ratio.
    return std::log (frequency * (1.0 / equalTempered)) * 17.312340490667562;
}

const char* MtsEspClient::scaleName() const noexcept
{
    if (master.scaleName == nullptr || ! hasMaster())
        return "";
    const char* name = master.scaleName();
    return name != nullptr ? name : "";
}
