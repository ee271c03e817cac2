#include "CliOptions.h"

#include <algorithm>
#include <iostream>

int UsageError(const std::string& message)
{
    std::cerr << "kvastra-cli: " << message << "\nTry 'kvastra-cli --help'.\n";
    return 2;
}

bool TCliOptions::Has(const std::string& name) const
{
    return std::any_of(Options.begin(), Options.end(), [&](const auto& o) { return o.first == name; });
}

std::optional<std::string> TCliOptions::Value(const std::string& name) const
{
    for (auto o = Options.rbegin(); o != Options.rend(); ++o)
        if (o->first == name)
            return o->second;
    return std::nullopt;
}

std::optional<TCliOptions> ParseCliOptions(const std::string& command, const CliArgs& args,
                                           std::initializer_list<TOptionSpec> known)
{
    TCliOptions parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") {
            parsed.Operands.insert(parsed.Operands.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                   args.end());
            break;
        }
        if (arg.size() < 2 || arg[0] != '-') {
            parsed.Operands.push_back(arg);
            continue;
        }
        const auto option = std::find_if(known.begin(), known.end(), [&](const TOptionSpec& o) { return arg == o.Name; });
        if (option == known.end()) {
            UsageError(command + ": unknown option '" + arg + "'");
            return std::nullopt;
        }
        if (!option->TakesValue) {
            parsed.Options.emplace_back(arg, std::string());
        } else if (i + 1 < args.size()) {
            parsed.Options.emplace_back(arg, args[++i]);
        } else {
            UsageError(command + ": " + arg + " needs a value");
            return std::nullopt;
        }
    }
    return parsed;
}

TScanOptions ScanOptionsOf(const TCliOptions& options)
{
    TScanOptions scan;
    scan.OneFileSystem = options.Has("-x") || options.Has("--one-file-system");
    scan.DiskUsage = options.Has("--disk-usage");
    return scan;
}
