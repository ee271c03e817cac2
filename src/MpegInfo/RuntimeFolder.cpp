#include "MpegInfo/RuntimeFolder.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The temporary folder as Qt takes it: $TMPDIR, else /tmp, with its links resolved; empty
// when it does not exist.
std::string TempFolder()
{
    const char* variable = std::getenv("TMPDIR");
    const std::string folder = variable && *variable ? variable : "/tmp";
    char* resolved = ::realpath(folder.c_str(), nullptr);
    if (!resolved)
        return {};
    std::string result = resolved;
    std::free(resolved);
    return result;
}

// The effective user's name; empty when the user has no entry.
std::string UserName()
{
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    while (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE)
        buffer.resize(buffer.size() * 2);
    return found && found->pw_name ? found->pw_name : "";
}

// What Qt asks of a runtime folder: a folder itself (not a link to one), owned by the
// effective user, readable, writable and searchable by that user alone.
bool IsPrivateFolder(const std::string& folder)
{
    struct stat st {};
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 0777) == 0700;
}

} // namespace

std::string ProvideRuntimeFolder()
{
    const char* variable = std::getenv("XDG_RUNTIME_DIR");
    if (variable && variable[0] == '/')
        return {};
    const std::string temp = TempFolder();
    const std::string user = UserName();
    if (temp.empty() || user.empty())
        return {};
    const std::string folder = (temp == "/" ? "" : temp) + "/runtime-" + user;
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    if (!IsPrivateFolder(folder) || ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1) != 0)
        return {};
    return folder;
}
