#pragma once
// Registers the interface components and assets with the global type registry, so that data
// can name them: "RectTransform", "Canvas", "CanvasScaler", "CanvasGroup", "Image", "Text",
// "Button", "EventSystem", "PhysicsRaycaster", and the data assets "Sprite" and "Font".
// Safe to call more than once.
namespace engine {

void RegisterUiTypes();

}  // namespace engine
