#include "PngWriter.h"

#include "CliFailure.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

// The module's places, tried in turn: beside the program (as a build tree has it), then
// the library folder it is installed in, relative to the program's own folder. Never a
// place from the environment or the working folder.
std::vector<std::filesystem::path> ModulePlaces()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    const std::filesystem::path folder = program.parent_path();
    return {folder / "kvastra-cli-png.so", folder / KVASTRA_PNG_MODULE_FROM_BIN / "kvastra-cli-png.so"};
}

} // namespace

const TPngWriter& LoadPngWriter()
{
    std::string reasons;
    const std::vector<std::filesystem::path> places = ModulePlaces();
    for (const std::filesystem::path& place : places) {
        if (!std::filesystem::exists(place))
            continue;
        // Kept loaded for the rest of the run.
        if (void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            using TEntry = const TPngWriter* (*)();
            if (auto entry = reinterpret_cast<TEntry>(dlsym(module, KVASTRA_PNG_WRITER_SYMBOL)))
                return *entry();
            throw TCliFailure(place.string(), "is not kvastra-cli's PNG writer");
        }
        throw TCliFailure(place.string(), std::string("cannot be loaded: ") + dlerror());
    }
    throw TCliFailure(places.empty() ? std::string("kvastra-cli-png.so") : places.back().string(),
                      "the PNG writer is not installed");
}
