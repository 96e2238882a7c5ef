#pragma once
// Registers the data types of the engine's outside services (advertising settings).
namespace engine {
void RegisterServiceTypes();
}
