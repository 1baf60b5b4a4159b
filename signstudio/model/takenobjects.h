#pragma once

#include "signstudio/model/fodder.h"
#include "signstudio/model/program.h"
#include "signstudio/model/region.h"

#include <memory>
#include <vector>

// Pages, regions and materials taken out of the project's lists, each with
// the place it had when it was taken, in the order they were taken. Putting
// them back in the reverse order restores the lists as they were. Holding
// them keeps the objects alive, so pointers to them stay good for undo.
struct TTakenObjects
{
    template <typename T>
    struct Taken
    {
        int index = 0;
        std::unique_ptr<T> object;
    };
    std::vector<Taken<TProgram>> pages;
    std::vector<Taken<TRegion>> regions;
    std::vector<Taken<TFodder>> fodders;

    bool IsEmpty() const { return pages.empty() && regions.empty() && fodders.empty(); }
};
