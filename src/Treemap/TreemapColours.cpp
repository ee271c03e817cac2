/*
 * Maps each kind of file, and folders, to a fixed colour, and formats a colour as hexadecimal
 * text.
 */
#include "Treemap/TreemapColours.h"

#include <cstdio>

std::string TColour::Hex() const
{
    // Seven characters and the terminating null: {0x3f, 0x8f, 0xd8} gives "#3f8fd8".
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", R, G, B);
    return text;
}

TColour KindColour(TFileKind kind)
{
    switch (kind) {
    case TFileKind::Audio:
        return {0x3f, 0x8f, 0xd8};
    case TFileKind::Video:
        return {0xd8, 0x4f, 0x4f};
    case TFileKind::Image:
        return {0x4f, 0xb8, 0x5f};
    case TFileKind::Archive:
        return {0xd8, 0x9a, 0x3a};
    case TFileKind::Document:
        return {0xc8, 0xc0, 0x50};
    case TFileKind::SourceCode:
        return {0x9a, 0x6f, 0xd0};
    case TFileKind::Program:
        return {0x3a, 0xb8, 0xa8};
    case TFileKind::Other:
        return {0x8f, 0xa8, 0xb8};
    }
    // Reached only by a value outside the enumerators, which gets the same colour as Other.
    return {0x8f, 0xa8, 0xb8};
}

TColour FolderColour()
{
    return {0xc4, 0xb4, 0x96};
}
