/*
 * Checks VekMicrotuning's 128-entry tuning table on a fresh object, after importing tuning-file
 * text from a table of cases, and after a reset. Every check goes through expectTable, which
 * compares all 128 entries. It starts from equal temperament, where entry n holds n semitones, and
 * overwrites only the entries a case lists, so a change to any other note also fails. Each import
 * case starts from a changed table with the lock set, so it also shows that import replaces the
 * whole table, records the given name and clears the lock.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/VekMicrotuning.h"

namespace
{
// One table entry a case expects: the MIDI note and the value in semitones it must hold.
struct Entry
{
    int note;
    float semitones;
};

// A named import case: the text given to importScalaFile and the entries expected to differ from
// equal temperament.
struct TunCase
{
    const char* name;
    const char* text;
    std::vector<Entry> expected; // entries that differ from equal temperament
};

// Every entry of the table: the expected ones as given, all others equal-tempered.
void expectTable (const VekMicrotuning& tuning, const std::vector<Entry>& expected, const char* name)
{
    // Baseline entry n is n semitones, so note 69 holds 69.0.
    std::vector<float> want (128);
    for (int n = 0; n < 128; ++n)
        want[(size_t) n] = (float) n;
    // Listed entries replace the baseline; if a note is listed twice, the later value stays.
    for (const auto& e : expected)
        want[(size_t) e.note] = e.semitones;
    // EXPECT_FLOAT_EQ allows a few ulps, so values such as 6110.5 cents / 100 = 61.105 need not
    // round to the same float on both sides.
    for (int n = 0; n < 128; ++n)
        EXPECT_FLOAT_EQ (tuning.tuningTable[n].load(), want[(size_t) n]) << name << ": note " << n;
}
} // namespace

TEST (VekMicrotuning, StartsEqualTemperedUnnamedAndOffline)
{
    VekMicrotuning tuning;
    expectTable (tuning, {}, "new");
    EXPECT_TRUE (tuning.getTuningName().isEmpty());
    EXPECT_FALSE (tuning.tuningLock.load());
    EXPECT_FALSE (tuning.MtsEnabled.load());
    // The wrapper and its inner client both exist from construction, so the retuning query below
    // needs no MTS setup first.
    ASSERT_NE (tuning.mtsClient, nullptr);
    ASSERT_NE (tuning.mtsClient->client, nullptr);
    EXPECT_EQ (tuning.mtsClient->client->retuningInSemitones (60), 0.0); // no master installed here
}

TEST (VekMicrotuning, TuningFileImport)
{
    // Cents become semitones divided by 100: "note 70=7000.25" gives 70.0025 and "note 0 = 50"
    // gives 0.5. An empty expected list means the line left the table equal-tempered. A value that
    // is no number reads as 0, so note 16 maps to 0 semitones.
    const TunCase cases[] = {
        { "exact section wins wherever it stands",
          "[Tuning]\nnote 60 = 100\n[Exact Tuning]\nnote 61 = 6110.5\n", { { 61, 61.105f } } },
        { "lower-case header", "[exact tuning]\nnote 69 = 6900\nnote 70=7000.25\n", { { 70, 70.0025f } } },
        { "plain tuning section", "; comment\n[Tuning]\nnote 0 = 50\n", { { 0, 0.5f } } },
        { "no blanks around the equals sign", "[Exact Tuning]\nnote 61=6110.5\n", { { 61, 61.105f } } },
        { "capital N is not a note line", "[Exact Tuning]\nNote 61 = 6110.5\n", {} },
        { "comment line, even with a note", "[Exact Tuning]\n; note 61 = 6110.5\n", {} },
        { "a bracket in a comment ends the section", "[Exact Tuning]\nnote 1 = 150\n; see [x]\nnote 2 = 250\n",
          { { 1, 1.5f } } },
        { "next section ends this one", "[Exact Tuning]\nnote 1 = 150\n[Info]\nnote 2 = 250\n", { { 1, 1.5f } } },
        { "basefreq is never read", "[Exact Tuning]\nBaseFreq = 8.1757989156\nnote 3 = 350\n", { { 3, 3.5f } } },
        { "CRLF line ends", "[Exact Tuning]\r\nnote 5 = 520\r\nnote 6 = 640\r\n", { { 5, 5.2f }, { 6, 6.4f } } },
        { "later line wins", "[Exact Tuning]\nnote 7 = 700\nnote 7 = 720\n", { { 7, 7.2f } } },
        { "out of range notes", "[Exact Tuning]\nnote 128 = 100\nnote -1 = 100\nnote 127 = 12600\n",
          { { 127, 126.0f } } },
        { "negative cents", "[Exact Tuning]\nnote 10 = -100\n", {} },
        { "non-finite cents", "[Exact Tuning]\nnote 11 = inf\nnote 12 = nan\nnote 13 = 1e400\nnote 14 = -inf\n", {} },
        { "no equals sign", "[Exact Tuning]\nnote 15 1500\n", {} },
        { "value that is no number", "[Exact Tuning]\nnote 16 = abc\n", { { 16, 0.0f } } },
        { "pieces after the second are ignored", "[Exact Tuning]\nnote 17 = 1750 = 99\n", { { 17, 17.5f } } },
        { "no section at all", "note 18 = 1850\n", {} },
        { "header with nothing after it", "[Exact Tuning]", {} },
        { "empty text", "", {} },
    };

    for (const auto& c : cases)
    {
        VekMicrotuning tuning;
        // 99 can never be what a case expects for note 40, so any case that keeps it fails in
        // expectTable.
        tuning.tuningTable[40] = 99.0f; // an earlier tuning is replaced as a whole
        // Set before each import; every case then expects it cleared.
        tuning.tuningLock = true;
        tuning.importScalaFile (juce::String::fromUTF8 (c.text), "scale.tun");
        expectTable (tuning, c.expected, c.name);
        EXPECT_EQ (tuning.getTuningName(), "scale.tun") << c.name;
        EXPECT_FALSE (tuning.tuningLock.load()) << c.name;
    }
}

TEST (VekMicrotuning, ResetIgnoresTheLockAndKeepsTheSwitch)
{
    VekMicrotuning tuning;
    tuning.importScalaFile ("[Exact Tuning]\nnote 60 = 6050\n", "quarter.tun");
    tuning.toggleLock();
    tuning.MtsEnabled = true;
    // Reset comes after the lock and the switch are set, so the checks below show that it clears
    // the table and the name and leaves both flags as they were.
    tuning.resetTuning();
    expectTable (tuning, {}, "reset");
    EXPECT_TRUE (tuning.getTuningName().isEmpty());
    EXPECT_TRUE (tuning.tuningLock.load());
    EXPECT_TRUE (tuning.MtsEnabled.load());
    // Toggling again turns the lock off, so the lock keeps its own state through a reset.
    tuning.toggleLock();
    EXPECT_FALSE (tuning.tuningLock.load());
}
