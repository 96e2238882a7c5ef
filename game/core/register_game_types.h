#pragma once
// Registers every component and data asset type that scenes, templates and data files may
// name: the engine's own types and the game's and framework's. Safe to call more than once.
void RegisterGameTypes();
