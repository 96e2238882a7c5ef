#pragma once
// Reloads the gameplay scene ("Gameplay") at the end of the frame; false, with an error in the
// log naming `who`, when the build has no scene of that name.
#include <string>

bool ReloadGameplay(const std::string& who);
