#pragma once
#include <stdexcept>
#include <string>

// A file command that could not be carried out; the message names the file.
class TRemovalError : public std::runtime_error {
public:
    explicit TRemovalError(const std::string& message)
        : std::runtime_error(message)
    {
    }
};

// "PATH: the system's text for `error`", the form of every message of this library.
std::string RemovalMessage(const std::string& what, const std::string& path, int error);
