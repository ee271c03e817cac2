#pragma once
// "-o FILE, or standard output": the one way every command of kvastra-cli writes its result.
//
// A FILE is written as a temporary file beside it (in its folder, so that the rename stays on
// one file system), which Commit flushes to the disk and renames over FILE once the command
// has done its work. The temporary file has no name (O_TMPFILE) until Commit links it as
// ".NAME.XXXXXX", so that a signal or a crash leaves nothing behind; where the file system
// has no such files it is made under that name, and SIGINT, SIGTERM and SIGHUP remove it
// before the program dies of them. A command that fails before, or a Commit that fails,
// removes the temporary file: an existing FILE stays as it was, and no half-written FILE is
// ever seen under its name. The new FILE keeps the mode (and, where allowed, the owner) of
// the one it replaces, which must be writable; a new one gets the mode the umask leaves of
// 0666. A symbolic link is followed: its target is replaced, the link kept. A FILE that
// exists and is not a regular file (/dev/null, a FIFO, a terminal) is written in place:
// there is nothing there to keep, and a rename would replace the device or FIFO itself.
// An existing, writable FILE in a folder the user may not write (so that nothing can be made
// beside it) is truncated and written in place too, as the shell's ">" does: there the
// old-or-new promise does not hold, and a command or write that fails leaves it cut short.
//
// Every write failure (a full disk, a short write, a closed stream) is kept with the
// system's reason and reported by Commit as a TCliFailure naming the output.

#include <memory>
#include <optional>
#include <ostream>
#include <string>

class TCliOutput {
public:
    // Throws TCliFailure when FILE (or its temporary file) cannot be created.
    explicit TCliOutput(const std::optional<std::string>& file);
    ~TCliOutput();
    TCliOutput(const TCliOutput&) = delete;
    TCliOutput& operator=(const TCliOutput&) = delete;

    // Where the command writes. After a write failure it is bad and writes nothing more.
    std::ostream& Stream() { return *FStream; }
    // FILE as given, or "standard output": the WHAT of a failure message.
    const std::string& Name() const { return FName; }
    // Whether the output goes to a terminal (where no progress line may be drawn over it).
    bool IsTerminal() const;

    // Writes out everything, then puts FILE in place. Throws TCliFailure naming the output
    // with the reason of the first failed write, or of the flush, close or rename.
    void Commit();

private:
    class TBuffer;

    void OpenInPlace(const std::string& path);
    void OpenBeside(const std::string& path);
    void OpenExistingInPlace(const std::string& path);
    void NameUnnamed();
    [[noreturn]] void Fail(int error, const std::string& doing = "");

    std::string FName;
    std::string FTarget;     // what the temporary file is renamed to; empty: written in place
    std::string FTemporary;  // a named temporary file; empty once renamed or removed
    bool FUnnamed = false;   // the file is an O_TMPFILE one, without a name until Commit
    bool FTruncated = false; // an existing regular file truncated and written in place
    int FFd = -1;
    bool FOwnsFd = false;
    std::unique_ptr<TBuffer> FBuffer;
    std::unique_ptr<std::ostream> FStream;
};
