#pragma once

// The engine's connection to an external MTS-ESP tuning master, as the voices and the editor use
// it: whether a master is connected, a note's retuning in semitones from equal temperament
// (A4 = 440 Hz, no particular MIDI channel) and the master's scale name.
//
// The client reads the master's state through a table of entry points. Without a master library
// the table stays empty and the client answers "no master": no retuning, no scale name. The
// run-time loader of the master's library fills the same table, so nothing above this class
// changes when it is added.
class MtsEspClient
{
public:
    // Entry points of the master's library that the client uses; any of them may be missing.
    struct MasterEntryPoints
    {
        bool (*hasMaster)() = nullptr;
        const double* (*tuningTable)() = nullptr; // 128 frequencies in Hz, live
        const char* (*scaleName)() = nullptr;
    };

    MtsEspClient() = default;
    explicit MtsEspClient (const MasterEntryPoints& entryPoints) : master (entryPoints) {}
    ~MtsEspClient() = default;

    MtsEspClient (const MtsEspClient&) = delete;
    MtsEspClient& operator= (const MtsEspClient&) = delete;

    // True only while a master is connected and gives a tuning table.
    bool hasMaster() const noexcept;

    // Deviation of note (0..127; other numbers are taken modulo 128) from equal temperament in
    // semitones: 12 log2(f_master / f_equal). 0 while no master is connected.
    double retuningInSemitones (int note) const noexcept;

    // The master's scale name, or an empty text.
    const char* scaleName() const noexcept;

private:
    MasterEntryPoints master;
};
