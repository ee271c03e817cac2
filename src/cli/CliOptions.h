#pragma once
#include "Commands.h"

#include "SpinThread/TScanOptions.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The words of one command split into options and operands. Options keep their order (the
// tree command applies them in the order given); "--" ends the options; any other word that
// begins with "-" and is not a known option is a usage error.
struct TCliOptions {
    std::vector<std::pair<std::string, std::string>> Options; // name and value ("" for a flag)
    std::vector<std::string> Operands;

    bool Has(const std::string& name) const;
    // The value of the last occurrence of an option that takes one.
    std::optional<std::string> Value(const std::string& name) const;
};

struct TOptionSpec {
    const char* Name;
    bool TakesValue = false;
};

// Prints "kvastra-cli: <message>" and the usage hint to standard error; returns 2.
int UsageError(const std::string& message);

// Parses `args` of `command`. On a usage error it prints the message and returns nullopt;
// the caller then exits with status 2.
std::optional<TCliOptions> ParseCliOptions(const std::string& command, const CliArgs& args,
                                           std::initializer_list<TOptionSpec> known);

// The scan's options as given: -x or --one-file-system, --disk-usage.
TScanOptions ScanOptionsOf(const TCliOptions& options);
