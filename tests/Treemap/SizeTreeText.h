#pragma once
// Small size trees written as text: "{a:10 b{c:5 d:0} e:3}" is a root folder with the file
// a of 10 bytes, the folder b (with c and d) and the file e. A folder may end in "=N" before
// its "}": the total a scan counted for it, whatever exceeds its children's sum being its own.
#include "Treemap/TSizeTree.h"

#include <cctype>
#include <stdexcept>
#include <string>

inline TSizeTree SizeTreeFromText(const std::string& text)
{
    TSizeTree tree;
    size_t i = 0;
    const auto name = [&] {
        const size_t start = i;
        while (i < text.size() && text[i] != ':' && text[i] != '{' && text[i] != ' ' && text[i] != '}')
            ++i;
        return text.substr(start, i - start);
    };
    const auto number = [&] {
        const size_t start = i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
            ++i;
        return std::stoll(text.substr(start, i - start));
    };
    std::vector<long long> own;
    std::string entry = "root";
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ') {
            ++i;
        } else if (c == '{') {
            ++i;
            tree.OpenFolder(entry);
            own.push_back(-1);
        } else if (c == '}') {
            ++i;
            tree.CloseFolder(own.back());
            own.pop_back();
        } else if (c == '=') {
            ++i;
            own.back() = number();
        } else {
            entry = name();
            if (i < text.size() && text[i] == ':') {
                ++i;
                tree.AddFile(entry, number());
            }
        }
    }
    if (tree.HasOpenFolder())
        throw std::invalid_argument("unbalanced size tree text: " + text);
    return tree;
}
