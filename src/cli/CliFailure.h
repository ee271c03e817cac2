#pragma once
#include <stdexcept>
#include <string>
#include <string_view>

// The one wording of a failure of kvastra-cli, on standard error:
//   kvastra-cli: COMMAND: WHAT: WHY
// WHAT is the file, folder or stream the failure concerns, WHY what went wrong with it. A
// message of the shared code that names its file itself (a failed tag write, a refused
// rename) comes with an empty WHAT and stands alone after the command; a usage error has
// neither WHAT nor, before a command is known, COMMAND.
// FailureText gives that line (with its newline); ReportFailure prints it and returns 1, the
// exit status of a command whose work failed.
std::string FailureText(std::string_view command, std::string_view what, std::string_view why);
int ReportFailure(std::string_view command, std::string_view what, std::string_view why);

// A failure that ends a command: main reports it with ReportFailure under the command's name.
class TCliFailure : public std::runtime_error {
public:
    TCliFailure(std::string what, std::string why);

    std::string What;
    std::string Why;
};

// The system's text for an errno value ("No space left on device").
std::string SystemReason(int error);
