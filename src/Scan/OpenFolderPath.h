#pragma once
#include <string>
#include <string_view>
#include <vector>

// The path of a scan's open folder, kept as its changes come (see TScanSink.h): the root's
// path, each folder's name and a "/" added as the scan enters it, taken off as it finishes.
class TOpenFolderPath {
public:
    void Root(std::string_view path)
    {
        FPath = path;
        FEnds.assign(1, FPath.size());
    }
    void Enter(std::string_view name)
    {
        FPath += name;
        FPath += '/';
        FEnds.push_back(FPath.size());
    }
    void Leave()
    {
        if (!FEnds.empty())
            FEnds.pop_back();
        FPath.resize(FEnds.empty() ? 0 : FEnds.back());
    }
    // The open folder's path, ending in "/" (the root's as the scan was given it); empty
    // before the root and after it is finished.
    const std::string& Path() const { return FPath; }
    bool AnyOpen() const { return !FEnds.empty(); }

private:
    std::string FPath;
    std::vector<size_t> FEnds; // each open folder's end in FPath
};
