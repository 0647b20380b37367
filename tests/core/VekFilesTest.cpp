// The file layer: the safe writer under every kind of failure (injected system calls and a
// real short write from the kernel), the size-limited readers, the folder walk through link
// loops, and the update lock.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <thread>
#include <unistd.h>

#include "core/VekFiles.h"
#include "support/FileSizeLimit.h"
#include "support/TempHome.h"

namespace
{
class Folder
{
public:
    // Each test gets a fresh folder in the temporary home, and the destructor deletes it with all
    // its contents.
    Folder() : root (vektest::TempHome::makeFolder ("vek-files")) {}
    ~Folder() { root.deleteRecursively(); }

    // Every name in the folder, hidden ones included (a temporary file left behind shows).
    juce::StringArray names() const
    {
        juce::StringArray list;
        // The listing is not recursive and includes both files and directories.
        for (const auto& entry : juce::RangedDirectoryIterator (root, false, "*", juce::File::findFilesAndDirectories))
            list.add (entry.getFile().getFileName());
        // A case-sensitive sort gives a fixed order, so the result can be compared with a literal
        // array.
        list.sort (false);
        return list;
    }

    const juce::File root;
};

// System calls that fail in one chosen way.
struct FailingCalls : VekFiles::SystemCalls
{
    // Each fault breaks one system call; every other call goes on to the real SystemCalls base.
    enum class Fault { fullAfterBytes, shortWritesThenFull, syncFails, closeFails, renameFails };

    FailingCalls (Fault f, size_t bytes = 0) : fault (f), room (bytes) {}

    ssize_t write (int fd, const void* data, size_t size) override
    {
        // Only the two disk-full faults change writing; the other faults write through.
        if (fault != Fault::fullAfterBytes && fault != Fault::shortWritesThenFull)
            return SystemCalls::write (fd, data, size);
        if (room == 0)
        {
            errno = ENOSPC;
            return -1;
        }
        // A full disk takes what still fits and refuses the rest at the next call.
        auto part = juce::jmin (size, room);
        // This fault also caps each write at 7 bytes, so the writer has to loop over partial
        // writes before the disk fills. With room 100, fourteen writes of 7 bytes use 98. The next
        // write takes 2, and the one after that gets ENOSPC.
        if (fault == Fault::shortWritesThenFull)
            part = juce::jmin (part, (size_t) 7);
        const auto written = SystemCalls::write (fd, data, part);
        // A failed real write returns -1, and jmax makes that take nothing from the room left.
        room -= (size_t) juce::jmax ((ssize_t) 0, written);
        return written;
    }
    int sync (int fd) override
    {
        if (fault != Fault::syncFails)
            return SystemCalls::sync (fd);
        errno = EIO;
        return -1;
    }
    int close (int fd) override
    {
        // The descriptor is really closed before the failure is reported, so a failing close still
        // leaves no descriptor open.
        const int result = SystemCalls::close (fd);
        if (fault != Fault::closeFails)
            return result;
        errno = EIO;
        return -1;
    }
    int rename (const char* from, const char* to) override
    {
        if (fault != Fault::renameFails)
            return SystemCalls::rename (from, to);
        errno = EXDEV;
        return -1;
    }

    Fault fault;
    size_t room;
};

juce::String bigText (int bytes)
{
    // The length is `bytes` rounded down to a multiple of 16: 6000 gives exactly 6000, while 3000
    // gives 2992.
    return juce::String::repeatedString ("0123456789abcdef", bytes / 16);
}
} // namespace

TEST (VekFilesWriter, ReplacesWholeAndLeavesNothingElse)
{
    Folder folder;
    const auto target = folder.root.getChildFile ("preset.vekvornex");
    ASSERT_TRUE (target.replaceWithText ("old"));

    // The whole old content is replaced, "\r\n" is kept byte for byte, and no temporary file is
    // left in the folder.
    EXPECT_TRUE (VekFiles::replaceWithText (target, "new text\r\n").wasOk());
    EXPECT_EQ (target.loadFileAsString(), "new text\r\n");
    EXPECT_EQ (folder.names(), juce::StringArray ({ "preset.vekvornex" }));

    // A missing folder is made; a folder in the target's place is refused.
    const auto deeper = folder.root.getChildFile ("a/b/c.txt");
    EXPECT_TRUE (VekFiles::replaceWithText (deeper, "x").wasOk());
    EXPECT_EQ (deeper.loadFileAsString(), "x");
    // When a directory stands at the target path the write fails and the directory stays.
    EXPECT_TRUE (VekFiles::replaceWithText (folder.root.getChildFile ("a"), "x").failed());
    EXPECT_TRUE (folder.root.getChildFile ("a").isDirectory());
}

// For each fault, the write must fail with a message naming the full path, keep the old text and
// leave no temporary file. Writing a new file must also fail without leaving that file behind.
TEST (VekFilesWriter, EveryFailureKeepsTheOldFileRemovesTheTemporaryAndSaysSo)
{
    using Fault = FailingCalls::Fault;
    struct Case
    {
        const char* name;
        Fault fault;
        size_t room;
    };
    const Case cases[] = {
        { "disk full at 4096 bytes", Fault::fullAfterBytes, 4096 },
        { "disk already full", Fault::fullAfterBytes, 0 },
        { "short writes, then full", Fault::shortWritesThenFull, 100 },
        { "flush to disk fails", Fault::syncFails, 0 },
        { "close fails", Fault::closeFails, 0 },
        { "rename fails", Fault::renameFails, 0 },
    };

    Folder folder;
    const auto target = folder.root.getChildFile ("preset.vekvornex");
    const auto original = bigText (6000);
    // The replacement is larger than both the original and the 4096 bytes of room, so the
    // disk-full cases always cut it off partway.
    const auto replacement = bigText (20000);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The original is written back with the real calls before the fault is installed, so every
        // case starts from the same file.
        ASSERT_TRUE (target.replaceWithText (original));

        FailingCalls calls (c.fault, c.room);
        // The failing calls stay installed for the rest of this pass, so the write to the fresh
        // file below fails too.
        const VekFiles::ScopedSystemCalls injected (calls);
        const auto result = VekFiles::replaceWithText (target, replacement);

        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().contains (target.getFullPathName()));
        EXPECT_EQ (target.loadFileAsString(), original);
        EXPECT_EQ (folder.names(), juce::StringArray ({ "preset.vekvornex" }));

        // Nor is a new file left behind where there was none.
        const auto fresh = folder.root.getChildFile ("fresh.txt");
        EXPECT_TRUE (VekFiles::replaceWithText (fresh, replacement).failed());
        EXPECT_FALSE (fresh.exists());
    }
}

TEST (VekFilesWriter, KernelShortWriteOfAFullDiskKeepsTheOldFile)
{
    // The kernel's own refusal (the file size limit stands in for a full disk): the data
    // stops at 4096 bytes, as a full disk left the presets.
    Folder folder;
    const auto target = folder.root.getChildFile ("preset.vekvornex");
    const auto original = bigText (3000);
    ASSERT_TRUE (target.replaceWithText (original));

    juce::Result result = juce::Result::ok();
    {
        // The size limit holds only inside this block, so the read-back and the folder's removal
        // run without it.
        const vektest::ScopedFileSizeLimit limit (4096);
        ASSERT_TRUE (limit.isActive());
        result = VekFiles::replaceWithText (target, bigText (10000));
    }
    EXPECT_TRUE (result.failed());
    EXPECT_EQ (target.loadFileAsString(), original);
    EXPECT_EQ (folder.names(), juce::StringArray ({ "preset.vekvornex" }));
}

TEST (VekFilesWriter, CreateAndCopyNeverReplaceAnExistingFile)
{
    Folder folder;
    const auto existing = folder.root.getChildFile ("mine.vekvornex");
    ASSERT_TRUE (existing.replaceWithText ("user edit"));

    // createWithData refuses a path that already exists and leaves that file's text untouched.
    EXPECT_TRUE (VekFiles::createWithData (existing, "bank", 4).failed());
    EXPECT_EQ (existing.loadFileAsString(), "user edit");

    const auto fresh = folder.root.getChildFile ("new.vekvornex");
    EXPECT_TRUE (VekFiles::createWithData (fresh, "bank", 4).wasOk());
    EXPECT_EQ (fresh.loadFileAsString(), "bank");

    const auto copy = folder.root.getChildFile ("copy.vekvornex");
    EXPECT_TRUE (VekFiles::copyFile (existing, copy, 1024).wasOk());
    EXPECT_EQ (copy.loadFileAsString(), "user edit");
    // copyFile refuses an existing destination and leaves it as it was.
    EXPECT_TRUE (VekFiles::copyFile (fresh, copy, 1024).failed());
    EXPECT_EQ (copy.loadFileAsString(), "user edit");
    // The limit applies to the source's size: the 9-byte "user edit" is over a limit of 4, so the
    // copy fails and no file is created.
    EXPECT_TRUE (VekFiles::copyFile (existing, folder.root.getChildFile ("small.vekvornex"), 4).failed());
    EXPECT_EQ (folder.names(), juce::StringArray ({ "copy.vekvornex", "mine.vekvornex", "new.vekvornex" }));
}

TEST (VekFilesReader, RefusesFilesOverTheLimitAndSaysWhy)
{
    Folder folder;
    const auto file = folder.root.getChildFile ("big.vekvornex");
    ASSERT_TRUE (file.replaceWithText (bigText (2048)));

    juce::String text;
    // The limit is inclusive: a file of exactly 2048 bytes is read with limit 2048.
    EXPECT_TRUE (VekFiles::readText (file, text, 2048).wasOk());
    EXPECT_EQ (text.length(), 2048);

    // One byte over the limit fails. The output string is emptied, and the message gives the limit
    // in bytes.
    const auto refused = VekFiles::readText (file, text, 2047);
    EXPECT_TRUE (refused.failed());
    EXPECT_TRUE (text.isEmpty());
    EXPECT_TRUE (refused.getErrorMessage().contains ("larger than 2047 bytes"));

    // A directory or a missing path fails instead of giving empty text.
    EXPECT_TRUE (VekFiles::readText (folder.root, text, 2048).failed());
    EXPECT_TRUE (VekFiles::readText (folder.root.getChildFile ("missing"), text, 2048).failed());
    EXPECT_EQ (VekFiles::describeSize (4 * 1024 * 1024), "4 MB");
}

//==============================================================================
namespace
{
juce::StringArray relativeNames (const juce::Array<juce::File>& files, const juce::File& root)
{
    // Paths are made relative to the walked root and sorted case-sensitively, so the result does
    // not depend on the order of the walk.
    juce::StringArray names;
    for (const auto& file : files)
        names.add (file.getRelativePathFrom (root));
    names.sort (false);
    return names;
}

void link (const juce::File& target, const juce::File& at)
{
    at.getParentDirectory().createDirectory();
    // POSIX symlink does not check that the target exists, which is what lets the dangling link
    // below be made.
    ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), at.getFullPathName().toRawUTF8()), 0);
}
} // namespace

// The recursive walk finds only real files: it never follows a link back up its own tree, to "/",
// or to the root's parent. A folder reached through two links is walked once, and a dangling link
// adds nothing.
TEST (VekFilesWalk, LinksBackUpTheTreeAreNotFollowed)
{
    Folder folder;
    const auto root = folder.root.getChildFile ("presets");
    ASSERT_TRUE (root.getChildFile ("Bank/Tag/a.vekvornex").create());
    ASSERT_TRUE (root.getChildFile ("top.vekvornex").create());
    ASSERT_TRUE (folder.root.getChildFile ("Shared/s.vekvornex").create());

    // Two links back to ancestors (each alone makes JUCE's walk endless through the other),
    // a Wine-like drive link to "/", a link to the root's parent, one outside folder linked
    // twice (walked once) and a dangling link.
    link (root, root.getChildFile ("Bank/loop"));
    link (root.getChildFile ("Bank"), root.getChildFile ("Bank/Tag/back"));
    link (juce::File ("/"), root.getChildFile ("wine/dosdevices/z:"));
    link (folder.root, root.getChildFile ("up"));
    link (folder.root.getChildFile ("Shared"), root.getChildFile ("One"));
    link (folder.root.getChildFile ("Shared"), root.getChildFile ("Two"));
    link (folder.root.getChildFile ("gone"), root.getChildFile ("dangling"));

    const auto found = relativeNames (VekFiles::findFiles (root, "*.vekvornex", true), root);
    ASSERT_EQ (found.size(), 3);
    EXPECT_EQ (found[0], "Bank/Tag/a.vekvornex");
    // Which of the two links to Shared produces the path depends on the walk order, so either one
    // is accepted.
    EXPECT_TRUE (found[1] == "One/s.vekvornex" || found[1] == "Two/s.vekvornex");
    EXPECT_EQ (found[2], "top.vekvornex");

    // Not recursive: the root's own files only.
    EXPECT_EQ (relativeNames (VekFiles::findFiles (root, "*.vekvornex", false), root),
               juce::StringArray ({ "top.vekvornex" }));
}

TEST (VekFilesWalk, DepthIsCappedAndAWalkCanStopEarly)
{
    Folder folder;
    juce::String path;
    // This builds a chain d1/d2/... that is VekFiles::maximumWalkDepth + 3 levels deep, with one
    // preset at each level.
    for (int level = 1; level <= VekFiles::maximumWalkDepth + 3; ++level)
    {
        path << "d" << level << "/";
        ASSERT_TRUE (folder.root.getChildFile (path + "p.vekvornex").create());
    }

    // Exactly maximumWalkDepth presets are found, so the deepest levels of the chain are never
    // reached.
    EXPECT_EQ (VekFiles::findFiles (folder.root, "*.vekvornex", true).size(), VekFiles::maximumWalkDepth);

    int visits = 0;
    // The callback's return value decides whether the walk goes on; returning false on the third
    // visit ends it there.
    VekFiles::walkFiles (folder.root, "*.vekvornex", true, [&visits] (const juce::File&) { return ++visits < 3; });
    EXPECT_EQ (visits, 3);
}

//==============================================================================
TEST (VekFilesLock, HoldersInOneProcessTakeTurns)
{
    // `held` marks a holder inside the lock. `exchange` shows whether the other thread was already
    // inside, and `overlapped` records any such case.
    std::atomic<bool> held { false }, overlapped { false };

    auto work = [&] {
        for (int i = 0; i < 50; ++i)
        {
            // The lock is taken anew on each pass and released when the pass's scope ends.
            const VekFiles::ScopedUpdateLock lock;
            EXPECT_TRUE (lock.isLocked());
            if (held.exchange (true))
                overlapped = true;
            // Yielding while the lock is held gives the other thread the chance to enter if the
            // lock failed to keep it out.
            juce::Thread::yield();
            held = false;
        }
    };
    // Two threads, this one and `other`, each take the lock 50 times.
    std::thread other (work);
    work();
    other.join();
    EXPECT_FALSE (overlapped.load());
}
