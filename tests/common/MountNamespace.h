#pragma once
// File systems of a test's own: a child in a private mount namespace makes mounts with a
// shell script and waits; the test reaches them through /proc/PID/root. Needs root.
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

class TMountNamespace {
public:
    TMountNamespace() = default;
    TMountNamespace(const TMountNamespace&) = delete;
    TMountNamespace& operator=(const TMountNamespace&) = delete;
    ~TMountNamespace()
    {
        if (FChild > 0) {
            kill(FChild, SIGKILL);
            waitpid(FChild, nullptr, 0);
        }
    }
    // Runs `script` (sh) in `folder` in the child; returns the path through which this
    // process sees `folder` as the child does, or "" when no namespace can be had.
    std::string Enter(const std::filesystem::path& folder, const std::string& script)
    {
        if (geteuid() != 0 || std::system("unshare -m true 2>/dev/null") != 0)
            return {};
        const std::string ready = folder.string() + "/.ready";
        const std::string all =
            "cd '" + folder.string() + "' && " + script + " && touch '" + ready + "' && exec sleep 60";
        FChild = fork();
        if (FChild == 0) {
            execlp("unshare", "unshare", "-m", "--propagation", "private", "sh", "-c", all.c_str(), nullptr);
            _exit(127);
        }
        for (int i = 0; i < 500 && !std::filesystem::exists(ready); ++i)
            usleep(10000);
        if (!std::filesystem::exists(ready))
            return {};
        return "/proc/" + std::to_string(FChild) + "/root" + folder.string();
    }

private:
    pid_t FChild = -1;
};
