#pragma once
// Freeing waiting routines safely while one may be running. Internal to engine/core.
#include <vector>

#include "engine/core/routine.h"

namespace engine::detail {

// Frees a routine's frame now, or as soon as it suspends when it is running.
void ReleaseRoutine(Routine::Handle& h);

// True while the routine phase walks the routine list by index; the list keeps its order then.
bool WalkingRoutines();

// Drops the entries of freed routines, unless the routine phase is walking the list (it drops
// them itself when it is done).
template <class Entries>
void DropReleasedRoutines(Entries& routines) {
    if (!WalkingRoutines()) std::erase_if(routines, [](const auto& r) { return !r.handle; });
}

}  // namespace engine::detail
