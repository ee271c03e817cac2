// kvastra-cli merge: the exports of several folders or machines as one export, written as
// they are read.
#include "CliFailure.h"
#include "CliOutput.h"
#include "Commands.h"
#include "ExportMerge.h"
#include "TNcduExport.h"

#include "ExportRead/TExportInput.h"

#include <ctime>

namespace {

// Checks all operands before the output is opened, then feeds the shards to one TExportMerge in
// the order given. Failures leave as TCliFailure, except a failed write, which ends the loop and
// is left to Commit.
int RunMerge(const TCliOptions& options)
{
    if (options.Operands.empty())
        return UsageError(MergeCommand.Usage, "give the exports to merge");
    std::vector<TShardOperand> shards;
    int fromStandardInput = 0;
    for (const std::string& operand : options.Operands) {
        shards.push_back(ShardOperandOf(operand));
        // Counted after the operand is split, so "host=-" counts as standard input just as "-"
        // does.
        fromStandardInput += shards.back().File == "-";
    }
    if (fromStandardInput > 1)
        return UsageError(MergeCommand.Usage, "standard input can be read only once");
    // The default covers only an option that was not given; an explicit empty name reaches the
    // check below.
    const std::string rootName = options.Value("--name").value_or("merged");
    if (rootName.empty())
        return UsageError(MergeCommand.Usage, "--name needs a name that is not empty");

    TCliOutput out(options.Value("-o"));
    TNcduExport ncdu(out.Stream(), "kvastra-cli", KVASTRA_VERSION, static_cast<int64_t>(std::time(nullptr)));
    TExportMerge merge(ncdu, out.Stream(), rootName);
    for (const TShardOperand& shard : shards) {
        try {
            // The input lives for one pass of the loop, so shards are opened one at a time.
            TExportFile input(shard.File);
            merge.Add(input, shard.Name);
        } catch (const TExportError& bad) {
            throw TCliFailure(bad.File, bad.Why);
        } catch (const TCliFailure&) {
            // Claim's refusal already names its shard, so it passes on unchanged, ahead of the
            // general handler.
            throw;
        } catch (const std::exception& e) {
            // A failed write ends the reading; Commit names the output and why.
            if (!out.Stream())
                break;
            throw TCliFailure(ExportName(shard.File), e.what());
        }
    }
    // On a failed stream the sink would throw its bare "write failed" from here, outside the try,
    // and Commit would never get to name the output.
    if (out.Stream())
        merge.Finish();
    // Reached only when every shard was merged or a write failed; a shard that cannot be read
    // throws past it, so a partial merge is not committed.
    out.Commit();
    return 0;
}

} // namespace

// clang-format off
const TCommand MergeCommand{
    {"merge", "EXPORT...",
     "several exports, of other folders or machines, as one export",
     "Reads the ncdu exports EXPORT... one after another (gzip too; - for standard input)\n"
     "and writes them as one ncdu export, under a root of their own, as they are read. Each\n"
     "export's tree is a folder of that root, named by its root's path, or NAME for an\n"
     "operand NAME=FILE (a host's name; ./FILE for a file whose name holds \"=\"). Exports\n"
     "whose roots overlap (the same name twice, one path inside another) are refused. Hard\n"
     "links count once per device and inode within each export; each export's devices get\n"
     "numbers of their own, so that two machines' never merge. The result opens in\n"
     "kvastra --open, ncdu -f, tree --from, treemap --from and diff.",
     {
         {"-o", "FILE", "write to FILE instead of standard output"},
         {"--name", "NAME", "the name of the merged export's root (merged by default)"},
     }},
    RunMerge};
// clang-format on
