// The chord memory as the master panel drives it: record, reset, load, lock, the status text,
// and the bound on recorded notes when host notes and button clicks come from two threads.
#include <gtest/gtest.h>

#include <thread>
#include <variant>

#include "engine/ParamHelper.h"
#include "engine/SynthEngine.h"
#include "panels/sections/MasterComponent.h"
#include "SectionTestSupport.h"

namespace
{
// The fixture builds a master panel on the core's engine and display, and it reads the chord
// memory directly through the engine's ParamHelper.
class MasterChordMemory : public sectiontest::CoreFixture
{
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        // A missing engine stops the test here, before getParamHelper would be called on it.
        ASSERT_NE (core->synthEngine, nullptr);
        memory = core->synthEngine->getParamHelper();
        master = std::make_unique<MasterComponent> (*core, *display);
        master->setBounds (848, 338, 506, 240);
    }

    void TearDown() override
    {
        // The panel was built on the core and display, so it is destroyed before the base fixture
        // tears them down.
        master.reset();
        CoreFixture::TearDown();
    }

    // The toggle notifies synchronously, so the panel acts on it before the call returns.
    void toggle (VekTextButtonComponent& b) { b.setToggleState (! b.getToggleState(), juce::sendNotificationSync); }
    // A momentary button notifies on press (on) and on release (off).
    void press (VekTextButtonComponent& b)
    {
        b.setToggleState (true, juce::sendNotificationSync);
        b.setToggleState (false, juce::sendNotificationSync);
    }
    // Each note is played and released through the keyboard state, which is how the notes reach
    // the chord memory.
    void note (int n) { core->getKeyboardState().noteOn (1, n, 1.0f); core->getKeyboardState().noteOff (1, n, 0.0f); }

    // The memory's slots are copied in order, with -1 marking an empty slot, so a whole chord can
    // be compared in one step.
    std::vector<int> notes() const
    {
        std::vector<int> v;
        for (auto& n : memory->chordNotes)
            v.push_back (n);
        return v;
    }

    ParamHelper* memory = nullptr;
    std::unique_ptr<MasterComponent> master;
};

// Each step type stands for one user action: REC on or off, a RESET press, LD with a chosen row,
// or a played note.
struct RecOn {};
struct RecOff {};
struct Reset {};
struct Load { int id; };
struct Note { int n; };
using Step = std::variant<RecOn, RecOff, Reset, Load, Note>;

// The expected end state of a case: the six slots, the engine's recording flag, whether the
// panel's REC is armed, and the status text.
struct ChordCase
{
    const char* name;
    std::vector<Step> steps;
    std::vector<int> expectedNotes;
    bool recording;
    bool armed;
    const char* status;
};
} // namespace

TEST_F (MasterChordMemory, StateMachine)
{
    // In the LD-while-recording case, notes 40 and 41 fill two slots, and row 4 then loads 53, 60
    // and 72 into slots 0, 1 and 3. The count stays at two, so note 99 overwrites slot 2.
    const std::vector<ChordCase> cases {
        { "seven notes keep the first six in order",
          { RecOn {}, Note { 60 }, Note { 64 }, Note { 67 }, Note { 71 }, Note { 74 }, Note { 77 }, Note { 80 } },
          { 60, 64, 67, 71, 74, 77 }, true, true, "-" },
        { "REC on empties the chord at once",
          { Load { 2 }, RecOn {} }, { -1, -1, -1, -1, -1, -1 }, true, true, "-" },
        { "REC off without notes leaves no chord", { RecOn {}, RecOff {} }, { -1, -1, -1, -1, -1, -1 }, false, false, "-" },
        { "recorded chord plays once REC is off",
          { RecOn {}, Note { 48 }, Note { 55 }, RecOff {} }, { 48, 55, -1, -1, -1, -1 }, false, false, "ACTIVE" },
        { "notes without REC are not recorded", { Note { 60 }, Note { 62 } }, { -1, -1, -1, -1, -1, -1 }, false, false, "-" },
        { "RESET during REC clears and records again from the first slot",
          { RecOn {}, Note { 60 }, Note { 61 }, Reset {}, Note { 50 } }, { 50, -1, -1, -1, -1, -1 }, false, true, "ACTIVE" },
        { "LD with '-' loads built-in chord 1", { Load { 1 } }, { 60, -1, -1, -1, -1, -1 }, false, false, "ACTIVE" },
        { "LD loads the table row", { Load { 12 } }, { 60, 62, 64, 69, 73, 77 }, false, false, "ACTIVE" },
        { "LD while recording keeps the count: the next note overwrites that slot",
          { RecOn {}, Note { 40 }, Note { 41 }, Load { 4 }, Note { 99 } }, { 53, 60, 99, 72, -1, -1 }, true, true, "-" },
        { "after six notes a new REC starts over",
          { RecOn {}, Note { 1 }, Note { 2 }, Note { 3 }, Note { 4 }, Note { 5 }, Note { 6 }, RecOff {}, RecOn {}, Note { 9 } },
          { 9, -1, -1, -1, -1, -1 }, true, true, "-" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Every case starts from an empty chord with REC off; REC is toggled off only when it is
        // armed, so the toggle always sends an off change.
        memory->resetChord();
        if (master->chordRecord->getToggleState())
            toggle (*master->chordRecord);

        for (auto& step : c.steps)
        {
            if (std::holds_alternative<RecOn> (step))
            {
                // REC must be off before an on step and on before an off step, so each toggle
                // really switches it.
                ASSERT_FALSE (master->chordRecord->getToggleState());
                toggle (*master->chordRecord);
            }
            else if (std::holds_alternative<RecOff> (step))
            {
                ASSERT_TRUE (master->chordRecord->getToggleState());
                toggle (*master->chordRecord);
            }
            else if (std::holds_alternative<Reset> (step))
                press (*master->chordReset);
            else if (auto* load = std::get_if<Load> (&step))
            {
                // Selecting the row sends no notification, so the chord loads only when LD is
                // pressed.
                master->chordNumber->setSelectedId (load->id, juce::dontSendNotification);
                press (*master->chordLoad);
            }
            else if (auto* n = std::get_if<Note> (&step))
                note (n->n);
        }

        EXPECT_EQ (notes(), c.expectedNotes);
        EXPECT_EQ ((bool) memory->chordRecording, c.recording);
        EXPECT_EQ (master->isRecordArmed(), c.armed);
        EXPECT_EQ (master->chordRecord->getToggleState(), c.armed);
        EXPECT_EQ (master->getChordStatus(), juce::String (c.status));
    }
}

TEST_F (MasterChordMemory, LockFollowsTheButtonAndANewPanelShowsIt)
{
    EXPECT_FALSE (master->chordLock->getToggleState());
    toggle (*master->chordLock);
    // The lock button writes straight through to the engine's lock flag.
    EXPECT_TRUE ((bool) memory->chordLock);

    MasterComponent reopened (*core, *display);
    // A newly built panel reads the lock from the engine, so it shows the lock that was set.
    EXPECT_TRUE (reopened.chordLock->getToggleState());
    toggle (*reopened.chordLock);
    EXPECT_FALSE ((bool) memory->chordLock);
}

TEST_F (MasterChordMemory, ANewPanelStartsWithRecOffWhateverTheEngineHolds)
{
    toggle (*master->chordRecord);
    ASSERT_TRUE ((bool) memory->chordRecording);
    master.reset();

    MasterComponent reopened (*core, *display);
    // A reopened panel always starts with REC off. The engine's flag is still set, but note 70
    // leaves slot 0 empty, so recording follows the panel's armed state.
    EXPECT_FALSE (reopened.chordRecord->getToggleState());
    EXPECT_FALSE (reopened.isRecordArmed());
    // The engine's recording flag is left as it was, and notes are not recorded.
    EXPECT_TRUE ((bool) memory->chordRecording);
    note (70);
    EXPECT_EQ (memory->chordNotes[0], -1);
}

TEST_F (MasterChordMemory, HostNotesRecordThroughTheKeyboardStateAndNeverPastSixSlots)
{
    // Notes reach the keyboard state on another thread while the message thread switches REC
    // and presses RESET (host notes now come through the message thread's display timer, but
    // the panel stays safe either way); whatever the interleaving, at most six notes are stored
    // and every stored note is one that was played.
    std::atomic<bool> stop { false };
    // This thread plays eight notes per block through the keyboard state and releases them all,
    // while the message thread below toggles REC and presses RESET.
    std::thread audio ([&] {
        juce::MidiBuffer block;
        int n = 0;
        while (! stop.load())
        {
            block.clear();
            // The notes cycle through 20 to 99, which is the range the check at the end accepts.
            for (int i = 0; i < 8; ++i)
                block.addEvent (juce::MidiMessage::noteOn (1, 20 + (n++ % 80), (juce::uint8) 100), i);
            core->getKeyboardState().processNextMidiBuffer (block, 0, 8, false);
            core->getKeyboardState().allNotesOff (1);
        }
    });

    for (int round = 0; round < 400; ++round)
    {
        toggle (*master->chordRecord);
        if (round % 7 == 0)
            press (*master->chordReset);
        // The bound is checked on every round, not only at the end.
        EXPECT_LE (memory->getChordNoteCount(), 6);
    }
    stop = true;
    audio.join();

    // Every slot must be empty or hold a note the thread played, so no slot holds a torn or
    // invented value.
    for (auto& n : memory->chordNotes)
        EXPECT_TRUE (n == -1 || (n >= 20 && n < 100)) << (int) n;
    EXPECT_LE (memory->getChordNoteCount(), 6);
}

TEST_F (MasterChordMemory, StatusFollowsOutsideChangesOnTheNextRepaint)
{
    EXPECT_EQ (master->getChordStatus(), "-");
    // Changes made directly to the memory, without the panel's buttons, still show in the status:
    // a stored chord gives "ACTIVE" and a reset gives "-".
    memory->loadStoredChord (13);
    EXPECT_EQ (master->getChordStatus(), "ACTIVE");
    memory->resetChord();
    EXPECT_EQ (master->getChordStatus(), "-");
}
