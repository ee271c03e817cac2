#pragma once
#include <stdexcept>

// An input/output failure after a file was opened successfully (a read, move, truncate,
// write or close). The message names the operation and the file; the file is closed
// before the error is raised.
struct EInOutError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
