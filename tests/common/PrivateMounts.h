#pragma once
// Mounts made for one test in a private mount namespace: a shell script runs as root in a
// namespace of its own (unshare -m, nothing propagated back) and stays alive while the
// object lives; this process sees the mounts through /proc/PID/root. The namespace, and
// every mount in it, goes with the object, or with this process if it dies first.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

class TPrivateMounts {
public:
    // Why mounts cannot be made here, or "" when they can.
    static std::string Unavailable()
    {
        if (::geteuid() != 0)
            return "needs root for a private mount namespace";
        if (std::system("unshare -m --propagation private true 2>/dev/null") != 0)
            return "mount namespaces are not allowed here (unshare -m fails)";
        return "";
    }

    // Runs `script` (sh) in the namespace; Ready() once it has succeeded, else Error()
    // holds its output.
    explicit TPrivateMounts(const std::string& script)
    {
        int pipe[2];
        if (::pipe(pipe) != 0) {
            FError = "no pipe";
            return;
        }
        const std::string command = "{ " + script + "\n} 2>&1 && echo ready && exec sleep 600 >/dev/null 2>&1";
        FChild = ::fork();
        if (FChild == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::dup2(pipe[1], 1);
            ::close(pipe[0]);
            ::close(pipe[1]);
            ::execlp("unshare", "unshare", "-m", "--propagation", "private", "sh", "-c", command.c_str(), nullptr);
            ::_exit(127);
        }
        ::close(pipe[1]);
        if (FChild < 0) {
            ::close(pipe[0]);
            FError = "no fork";
            return;
        }
        // Its output up to "ready", or up to its end when the script failed.
        std::string output;
        pollfd wait{pipe[0], POLLIN, 0};
        char buffer[512];
        while (!output.ends_with("ready\n") && ::poll(&wait, 1, 30000) > 0) {
            const ssize_t n = ::read(pipe[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            output.append(buffer, static_cast<size_t>(n));
        }
        ::close(pipe[0]);
        if (output.ends_with("ready\n"))
            FReady = true;
        else
            FError = output.empty() ? "the script gave no answer" : output;
    }

    ~TPrivateMounts()
    {
        if (FChild <= 0)
            return;
        ::kill(FChild, SIGKILL);
        while (::waitpid(FChild, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    TPrivateMounts(const TPrivateMounts&) = delete;
    TPrivateMounts& operator=(const TPrivateMounts&) = delete;

    bool Ready() const { return FReady; }
    const std::string& Error() const { return FError; }
    // `path` (absolute) as this process reaches it inside the namespace.
    std::string Inside(const std::string& path) const { return "/proc/" + std::to_string(FChild) + "/root" + path; }

private:
    pid_t FChild = -1;
    bool FReady = false;
    std::string FError;
};
