#pragma once
#include "Treemap/TreemapColours.h"

#include <cstdint>

// The colours of a treemap coloured by change since an export: a tile that grew red, one
// that shrank blue, each the deeper the larger its change is as a share of its larger size
// (a change of any size shows a tint), one that kept its size grey. A tile that is new
// (an old size of 0) is full red; the picture outlines it too.
TColour ChangeColour(int64_t oldBytes, int64_t newBytes);
// The grey of an unchanged tile, and the colour of a new tile's outline.
TColour UnchangedColour();
TColour NewOutlineColour();
