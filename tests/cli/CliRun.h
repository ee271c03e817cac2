#pragma once
// Runs the built kvastra-cli with arguments and collects its exit status and output.
#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

struct TCliRun {
    int Status = -1;
    std::string Out;
    std::string Err;
};

inline std::string ShellQuote(const std::string& s)
{
    std::string quoted = "'";
    for (char ch : s)
        quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return quoted + "'";
}

// Runs a shell command line; its exit status and standard output.
inline TCliRun RunShell(const std::string& command)
{
    TCliRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return run;
    std::array<char, 4096> buffer;
    std::size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        run.Out.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// `wrapper`: words run in front of the program (e.g. a tool that drops privileges).
inline TCliRun RunCli(const std::vector<std::string>& args, const std::string& errFile,
                      const std::vector<std::string>& wrapper = {})
{
    std::string command;
    for (const std::string& word : wrapper)
        command += ShellQuote(word) + " ";
    command += ShellQuote(KVASTRA_CLI);
    for (const std::string& arg : args)
        command += " " + ShellQuote(arg);
    TCliRun run = RunShell(command + " 2>" + ShellQuote(errFile) + " </dev/null");
    std::ifstream err(errFile);
    run.Err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
    return run;
}
