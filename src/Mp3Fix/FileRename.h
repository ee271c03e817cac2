#pragma once
#include <string>

// Renames a file (or folder) within its own folder, never replacing anything.
//
// newName must be a plain name: empty text, ".", "..", or a name holding "/" or NUL cannot be a
// name in the folder, and the rename then fails without touching the file system. A new name
// equal to the old one leaves the file where it is and counts as success.
struct TRenameResult {
    bool Ok = false;
    std::string NewPath; // folder part of the old path followed by newName
    std::string Error;   // what went wrong, naming the file; empty when Ok
    int ErrorCode = 0;   // the errno of the failure: EEXIST when a file of the new name
                         // exists, EINVAL for a new name that cannot be a file name
};

// Whether `name` can be a name in a folder (not empty, ".", "..", nor holding "/" or NUL).
bool IsPlainName(const std::string& name);

TRenameResult RenameInFolder(const std::string& path, const std::string& newName);
