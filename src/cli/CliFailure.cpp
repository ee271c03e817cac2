/*
 * Turns a failure into one line for standard error, leaving out empty parts, and carries one as an
 * exception that keeps its two texts apart.
 */
#include "CliFailure.h"

#include <cstring>
#include <iostream>

std::string FailureText(std::string_view command, std::string_view what, std::string_view why)
{
    std::string text = "kvastra-cli: ";
    for (const std::string_view part : {command, what})
        if (!part.empty())
            text.append(part).append(": ");
    return text.append(why).append("\n");
}

int ReportFailure(std::string_view command, std::string_view what, std::string_view why)
{
    std::cerr << FailureText(command, what, why);
    return 1;
}

// The base is initialised first, so it reads both strings before they are moved into the members.
TCliFailure::TCliFailure(std::string what, std::string why)
    : std::runtime_error(what + ": " + why)
    , What(std::move(what))
    , Why(std::move(why))
{
}

std::string SystemReason(int error)
{
    return std::strerror(error);
}
