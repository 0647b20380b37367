// The plug-in's own file layer: every file it writes goes through the safe writer here, every
// document it reads through a reader with a size limit, every recursive folder walk through a
// walker that cannot loop, and every read-modify-write of a file that several plug-in
// instances share happens under one lock.
//
// The safe writer writes into a new temporary file beside the target, checks every write, the
// flush to disk and the close, compares the size on disk with what it wrote and only then
// renames the temporary file over the target (an atomic replace). On any failure the target
// is exactly as it was, the temporary file is gone and the caller gets the reason. JUCE's own
// writers (File::replaceWithText, XmlElement::writeTo, File::copyFileTo) ignore short writes on
// a full disk and may delete the target before they move the new file in, so nothing of ours
// uses them.
#pragma once

#include <set>
#include <sys/types.h>

#include <juce_core/juce_core.h>

namespace VekFiles
{
//==============================================================================
// Writing.

// Replaces (or creates) target with exactly these bytes.
juce::Result replaceWithData (const juce::File& target, const void* data, size_t size);
// The text as UTF-8 (no byte-order mark), written as it stands: line ends are the caller's.
juce::Result replaceWithText (const juce::File& target, const juce::String& text);
// Like replaceWithData, but never replaces anything: fails when target exists, also when
// another writer creates it while this one writes.
juce::Result createWithData (const juce::File& target, const void* data, size_t size);
// A copy of source at target (which must not exist yet); source is read with maxBytes as its
// limit.
juce::Result copyFile (const juce::File& source, const juce::File& target, juce::int64 maxBytes);

// The system calls the safe writer makes. Tests put failing ones in place (a full disk, a
// failing flush, a rename that does not happen); the plug-in always uses the real ones.
class SystemCalls
{
public:
    virtual ~SystemCalls() = default;
    virtual ssize_t write (int fd, const void* data, size_t size);
    virtual int sync (int fd);
    virtual int close (int fd);
    virtual int rename (const char* from, const char* to);
    // Puts a new file in place only where nothing exists yet.
    virtual int link (const char* from, const char* to);
};

// Puts calls in place of the real ones for its lifetime (not nestable, tests only).
class ScopedSystemCalls
{
public:
    explicit ScopedSystemCalls (SystemCalls& calls);
    ~ScopedSystemCalls();

private:
    SystemCalls* previous;
    JUCE_DECLARE_NON_COPYABLE (ScopedSystemCalls)
};

//==============================================================================
// Reading.

// The whole file into bytes when it is a regular file of at most maxBytes; otherwise bytes
// stay empty and the result says why ("larger than 4 MB" and so on).
juce::Result readData (const juce::File& file, juce::MemoryBlock& bytes, juce::int64 maxBytes);
// The same, decoded as juce::File::loadFileAsString decodes text.
juce::Result readText (const juce::File& file, juce::String& text, juce::int64 maxBytes);
// "4 MB", "64 KB", "512 bytes": a limit as the messages above state it.
juce::String describeSize (juce::int64 bytes);

//==============================================================================
// Folder walks.

// Deepest folder level a walk reads below its root, and the most folders one walk enters.
inline constexpr int maximumWalkDepth = 16;
inline constexpr int maximumWalkFolders = 20000;

// Canonical paths of the folders a walk has entered (and of its root's ancestors).
using VisitedFolders = std::set<juce::String>;

// Calls visit for every file below root (root itself at depth 0) whose name matches the
// wildcard, each folder's files before its sub-folders; the walk ends early when visit
// returns false. A folder whose canonical path was already walked, or that is the root or one
// of the root's ancestors (a link back up the tree), is not entered, folders deeper than
// maxDepth are not read and at most maximumWalkFolders folders are, so every walk ends soon,
// whatever links the tree holds.
void walkFiles (const juce::File& root, const juce::String& wildcard, bool recursive,
                const std::function<bool (const juce::File&)>& visit, int maxDepth = maximumWalkDepth);
// Every matching file of such a walk (unsorted).
juce::Array<juce::File> findFiles (const juce::File& root, const juce::String& wildcard, bool recursive,
                                   int maxDepth = maximumWalkDepth);
// The sub-folders of folder that a walk would enter next, in no particular order: folders
// already visited, the root and its ancestors are left out, and nothing once visited holds
// maximumWalkFolders paths. Start with visited = startWalk (root); the folders returned are
// added to it.
VisitedFolders startWalk (const juce::File& root);
juce::Array<juce::File> subFoldersToWalk (const juce::File& folder, VisitedFolders& visited);
// The canonical path of file (links resolved), empty when it does not exist.
juce::String canonicalPath (const juce::File& file);

//==============================================================================
// Files that several plug-in instances (in this process or others) update.

// Holds the update lock of the files that several instances share (the settings file, the
// favourites): one holder per process (a mutex) and per machine (juce::InterProcessLock). A
// holder re-reads a file, changes its part and writes it back before it lets go. isLocked()
// is false when another process held the lock for longer than the time-out; the caller then
// leaves the file alone.
class ScopedUpdateLock
{
public:
    explicit ScopedUpdateLock (int timeOutMilliseconds = 3000);
    ~ScopedUpdateLock();
    bool isLocked() const noexcept { return locked; }

private:
    std::unique_ptr<juce::InterProcessLock> processLock;
    bool locked = false;
    JUCE_DECLARE_NON_COPYABLE (ScopedUpdateLock)
};
} // namespace VekFiles
