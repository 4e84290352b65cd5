#include "app/single_instance.h"

namespace velmaro {

bool SingleInstance::BecomeFirst() {
    if (AskRunningToShow()) return false;
    if (!Listen()) {
        // A socket left by a program that ended without removing it, or another
        // start that got there first.
        if (AskRunningToShow()) return false;
        RemoveStale();
        Listen();  // without it, this start runs all the same, alone
    }
    return true;
}

}  // namespace velmaro
