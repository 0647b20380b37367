/*
 * Writes files through a new temporary file beside the target (write everything, fsync, close,
 * compare its size on disk, then rename or hard-link it into place), reads files up to a byte
 * limit, walks folder trees without circling through links, and serialises file updates across
 * threads and processes. The write, sync, close, rename and link calls go through SystemCalls,
 * which a ScopedSystemCalls swaps for a replacement while it lives. Folder walks share one
 * VisitedFolders set of canonical paths that startWalk seeds with the root and its ancestors, so
 * each real folder is entered at most once. ScopedUpdateLock takes an in-process lock, then a lock
 * file shared by processes.
 */
#include "core/VekFiles.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace VekFiles
{
namespace
{
SystemCalls& realCalls()
{
    // Function-local static, so it is constructed on first use.
    static SystemCalls calls;
    return calls;
}

// Null means the real calls; ScopedSystemCalls sets and restores it.
std::atomic<SystemCalls*> activeCalls { nullptr };

SystemCalls& calls()
{
    // Only writeAll, writeFile's sync and close, and placeFile go through here; open, stat, fchmod
    // and unlink call the system directly.
    auto* replaced = activeCalls.load();
    return replaced != nullptr ? *replaced : realCalls();
}

juce::String errorText (int error)
{
    return juce::String (std::strerror (error));
}

juce::Result failure (const juce::File& target, const juce::String& what, int error)
{
    // With error 0 no reason is appended, for checks that found a problem without a failed call.
    return juce::Result::fail ("Could not write \"" + target.getFullPathName() + "\": " + what
                               + (error != 0 ? " (" + errorText (error) + ")" : juce::String()));
}

// A new, empty file beside target that nobody else has; -1 when none can be made.
int openTemporaryFile (const juce::File& target, juce::File& temporary, int& error)
{
    const auto folder = target.getParentDirectory();
    juce::Random random;
    // O_EXCL makes open fail rather than reuse a file that already has the random name, so only a
    // name clash (EEXIST) is retried, up to 100 times; any other error stops at once with error
    // set.
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        temporary = folder.getChildFile ("." + target.getFileName() + ".vek-"
                                         + juce::String::toHexString (random.nextInt64()) + ".tmp");
        const int fd = ::open (temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0)
            return fd;
        error = errno;
        if (error != EEXIST)
            return -1;
    }
    return -1;
}

juce::Result writeAll (int fd, const char* data, size_t size, const juce::File& target)
{
    size_t done = 0;
    while (done < size)
    {
        const auto written = calls().write (fd, data + done, size - done);
        if (written < 0)
        {
            // An interrupted call wrote nothing and is simply repeated.
            if (errno == EINTR)
                continue;
            return failure (target, "the data did not fit", errno);
        }
        // A write that makes no progress would loop for ever, so it is reported as a full disk.
        if (written == 0)
            return failure (target, "the data did not fit", ENOSPC);
        // A short write is not a failure yet: the next call reports the reason (a full disk).
        done += (size_t) written;
    }
    return juce::Result::ok();
}

enum class Placement { replace, createOnly };

// Moves temporary to target; createOnly never replaces an existing file, also not one that
// appeared just now.
int placeFile (const juce::File& temporary, const juce::File& target, Placement placement)
{
    const auto from = temporary.getFullPathName().toRawUTF8();
    const auto to = target.getFullPathName().toRawUTF8();
    // rename replaces an existing target in one step, so readers see the old file or the new one,
    // never a partial one.
    if (placement == Placement::replace)
        return calls().rename (from, to) == 0 ? 0 : errno;

    // A hard link fails when the target exists; the temporary file goes afterwards.
    if (calls().link (from, to) == 0)
        return 0;
    const int error = errno;
    // Someone else's file already at the target: it is left untouched.
    if (error == EEXIST)
        return EEXIST;
    // File systems without hard links: the check and the rename are not atomic there.
    if (target.exists())
        return EEXIST;
    return calls().rename (from, to) == 0 ? 0 : errno;
}

juce::Result writeFile (const juce::File& target, const void* data, size_t size, Placement placement)
{
    // Checks run from cheapest to costliest, and the createOnly check here only gives an early
    // clear message; placeFile checks again at the moment of placing.
    if (target.getFullPathName().isEmpty())
        return juce::Result::fail ("No file to write.");
    if (target.isDirectory())
        return failure (target, "a folder has that name", 0);
    if (placement == Placement::createOnly && target.exists())
        return failure (target, "the file exists", EEXIST);

    const auto folder = target.getParentDirectory();
    if (! folder.isDirectory() && ! folder.createDirectory())
        return failure (target, "its folder could not be made", errno);

    juce::File temporary;
    int error = 0;
    const int fd = openTemporaryFile (target, temporary, error);
    if (fd < 0)
        return failure (target, "no file could be made in its folder", error);

    // A replaced file keeps its permissions.
    struct stat existing {};
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
    // file-type bits; a new target keeps the 0644 given at open.
    if (::stat (target.getFullPathName().toRawUTF8(), &existing) == 0)
        ::fchmod (fd, existing.st_mode & 07777);

    auto result = writeAll (fd, static_cast<const char*> (data), size, target);
    // sync runs only after a full write, but close runs in every case so the descriptor is never
    // leaked; a close error is reported only when nothing failed earlier, so the first failure's
    // message is the one returned.
    if (result.wasOk() && calls().sync (fd) != 0)
        result = failure (target, "the data could not be flushed to disk", errno);
    if (calls().close (fd) != 0 && result.wasOk())
        result = failure (target, "the file could not be closed", errno);

    if (result.wasOk())
    {
        struct stat info {};
        // Checked after close, from the file system's view of the temporary file, before it can
        // replace anything.
        if (::stat (temporary.getFullPathName().toRawUTF8(), &info) != 0 || (juce::uint64) info.st_size != (juce::uint64) size)
            result = failure (target, "the file on disk is shorter than what was written", 0);
    }

    if (result.wasOk())
    {
        // Reached only when every byte was written, flushed and counted.
        error = placeFile (temporary, target, placement);
        if (error != 0)
            result = failure (target, error == EEXIST ? "the file exists" : "the new file could not be put in place", error);
    }

    // Gone after success too when it was hard-linked into place.
    ::unlink (temporary.getFullPathName().toRawUTF8());
    return result;
}
} // namespace

ssize_t SystemCalls::write (int fd, const void* data, size_t size) { return ::write (fd, data, size); }
int SystemCalls::sync (int fd) { return ::fsync (fd); }
int SystemCalls::close (int fd) { return ::close (fd); }
int SystemCalls::rename (const char* from, const char* to) { return ::rename (from, to); }
int SystemCalls::link (const char* from, const char* to) { return ::link (from, to); }

// The previous pointer is restored on destruction, so nested scopes unwind in reverse order.
ScopedSystemCalls::ScopedSystemCalls (SystemCalls& replacement) : previous (activeCalls.exchange (&replacement)) {}
ScopedSystemCalls::~ScopedSystemCalls() { activeCalls.store (previous); }

juce::Result replaceWithData (const juce::File& target, const void* data, size_t size)
{
    return writeFile (target, data, size, Placement::replace);
}

juce::Result replaceWithText (const juce::File& target, const juce::String& text)
{
    const auto utf8 = text.toUTF8();
    // sizeInBytes counts the terminating null: for "abc" it is 4, and 3 bytes are written.
    return writeFile (target, utf8.getAddress(), utf8.sizeInBytes() - 1, Placement::replace);
}

juce::Result createWithData (const juce::File& target, const void* data, size_t size)
{
    return writeFile (target, data, size, Placement::createOnly);
}

juce::Result copyFile (const juce::File& source, const juce::File& target, juce::int64 maxBytes)
{
    juce::MemoryBlock bytes;
    // The whole source is held in memory, so maxBytes bounds both the read and the memory used.
    const auto read = readData (source, bytes, maxBytes);
    if (read.failed())
        return read;
    // createOnly: an existing target makes the copy fail instead of being overwritten.
    return createWithData (target, bytes.getData(), bytes.getSize());
}

//==============================================================================
juce::String describeSize (juce::int64 bytes)
{
    // Units are used only for exact multiples: 2097152 gives "2 MB", 2048 gives "2 KB", 1536 gives
    // "1536 bytes".
    if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0)
        return juce::String (bytes / (1024 * 1024)) + " MB";
    if (bytes >= 1024 && bytes % 1024 == 0)
        return juce::String (bytes / 1024) + " KB";
    return juce::String (bytes) + " bytes";
}

juce::Result readData (const juce::File& file, juce::MemoryBlock& bytes, juce::int64 maxBytes)
{
    // Cleared first so that every failure leaves bytes empty.
    bytes.reset();
    const auto name = "\"" + file.getFileName() + "\"";
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return juce::Result::fail (name + " does not exist.");
    if (file.getSize() > maxBytes)
        return juce::Result::fail (name + " is larger than " + describeSize (maxBytes) + " and was not read.");

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return juce::Result::fail (name + " could not be opened: " + in.getStatus().getErrorMessage());
    // One byte past the limit tells a file that grew since the size check.
    in.readIntoMemoryBlock (bytes, (ssize_t) maxBytes + 1);
    // The size check above is repeated here because the file may have grown between the check and
    // the read.
    if ((juce::int64) bytes.getSize() > maxBytes)
    {
        bytes.reset();
        return juce::Result::fail (name + " is larger than " + describeSize (maxBytes) + " and was not read.");
    }
    return juce::Result::ok();
}

juce::Result readText (const juce::File& file, juce::String& text, juce::int64 maxBytes)
{
    juce::MemoryBlock bytes;
    const auto result = readData (file, bytes, maxBytes);
    // On failure text is emptied, so callers never see text from an earlier read.
    text = result.wasOk() ? juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize()) : juce::String();
    return result;
}

//==============================================================================
juce::String canonicalPath (const juce::File& file)
{
    char resolved[PATH_MAX];
    // realpath follows every link and removes "." and ".."; a path that does not exist or cannot
    // be resolved gives an empty string.
    if (::realpath (file.getFullPathName().toRawUTF8(), resolved) == nullptr)
        return {};
    return juce::String::fromUTF8 (resolved);
}

namespace
{
juce::Array<juce::File> childrenOf (const juce::File& folder, int whatToFind, const juce::String& wildcard)
{
    juce::Array<juce::File> children;
    // One level only; walkFolder does its own recursion.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, wildcard, whatToFind))
        children.add (entry.getFile());
    return children;
}

void walkFolder (const juce::File& folder, const juce::String& wildcard, bool recursive,
                 const std::function<bool (const juce::File&)>& visit, int depth, int maxDepth,
                 VisitedFolders& visited, bool& stopped)
{
    // Files of a folder are visited before its subfolders, giving a depth-first order; a visit
    // returning false sets stopped, which ends every level of the walk.
    for (const auto& file : childrenOf (folder, juce::File::findFiles, wildcard))
    {
        if (! visit (file))
        {
            stopped = true;
            return;
        }
    }

    // Depth counts from 0 at the root: maxDepth 0 visits only the root's files, maxDepth 2 reaches
    // the root's grandchildren's files but goes no deeper.
    if (! recursive || depth >= maxDepth)
        return;

    for (const auto& sub : subFoldersToWalk (folder, visited))
    {
        walkFolder (sub, wildcard, recursive, visit, depth + 1, maxDepth, visited, stopped);
        if (stopped)
            return;
    }
}
} // namespace

VisitedFolders startWalk (const juce::File& root)
{
    // The root's canonical path and those of all its ancestors, "/" included: a link to any
    // of them would lead the walk round in a circle.
    VisitedFolders visited;
    const auto path = canonicalPath (root);
    if (path.isEmpty())
        return visited;
    // Stops at "/", the only folder that is its own parent.
    for (juce::File folder (path);; folder = folder.getParentDirectory())
    {
        visited.insert (folder.getFullPathName());
        if (folder.getParentDirectory() == folder)
            break;
    }
    return visited;
}

juce::Array<juce::File> subFoldersToWalk (const juce::File& folder, VisitedFolders& visited)
{
    juce::Array<juce::File> folders;
    for (const auto& sub : childrenOf (folder, juce::File::findDirectories, "*"))
    {
        // visited already holds the root's ancestors, so they count toward maximumWalkFolders;
        // once the set is full, no further subfolders are added.
        if ((int) visited.size() >= maximumWalkFolders)
            break;
        const auto canonical = canonicalPath (sub);
        // insert reports false for a canonical path already seen, such as a link back to an
        // ancestor or a second link to one folder, so that folder is skipped.
        if (canonical.isEmpty() || ! visited.insert (canonical).second)
            continue;
        folders.add (sub);
    }
    return folders;
}

void walkFiles (const juce::File& root, const juce::String& wildcard, bool recursive,
                const std::function<bool (const juce::File&)>& visit, int maxDepth)
{
    // A missing root or a plain file visits nothing and reports nothing.
    if (root.getFullPathName().isEmpty() || ! root.isDirectory())
        return;
    auto visited = startWalk (root);
    bool stopped = false;
    walkFolder (root, wildcard, recursive, visit, 0, maxDepth, visited, stopped);
}

juce::Array<juce::File> findFiles (const juce::File& root, const juce::String& wildcard, bool recursive, int maxDepth)
{
    juce::Array<juce::File> files;
    // Never asks to stop, so every matching file up to maxDepth is collected.
    walkFiles (root, wildcard, recursive, [&files] (const juce::File& file) {
        files.add (file);
        return true;
    }, maxDepth);
    return files;
}

//==============================================================================
namespace
{
juce::CriticalSection& processUpdateLock()
{
    // One per process: threads of this process queue here first, so only one of them at a time
    // works with the lock file.
    static juce::CriticalSection lock;
    return lock;
}
} // namespace

ScopedUpdateLock::ScopedUpdateLock (int timeOutMilliseconds)
{
    // Entered before the lock file and left after it, so release mirrors acquisition.
    processUpdateLock().enter();
    // JUCE keeps the lock file in /var/tmp (or /tmp). The updates are short, so one lock
    // serves every shared file.
    processLock = std::make_unique<juce::InterProcessLock> ("VEK-Vorn-file-updates.lock");
    // On timeout locked stays false, yet the in-process lock is still held until destruction.
    locked = processLock->enter (timeOutMilliseconds);
}

ScopedUpdateLock::~ScopedUpdateLock()
{
    // The lock file is left only when it was entered.
    if (locked)
        processLock->exit();
    processLock.reset();
    processUpdateLock().exit();
}
} // namespace VekFiles
