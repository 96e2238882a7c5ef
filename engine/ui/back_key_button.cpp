#include "engine/ui/back_key_button.h"

#include <vector>

#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"

namespace engine {

Button* BackKeyButton::Front() {
    const std::vector<Canvas*> canvases = Canvas::SortingRoots();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        std::vector<BackKeyButton*> marked;
        (*it)->object().GetComponentsInChildren(marked);
        // The last in hierarchy order draws in front of the others on its canvas.
        for (auto m = marked.rbegin(); m != marked.rend(); ++m) {
            if (!(*m)->isActiveAndEnabled()) continue;
            // A nested canvas that sorts on its own is visited as a canvas of its own.
            const Canvas* own = (*m)->object().GetComponentInParent<Canvas>();
            if (own && own != *it && own->isSortingRoot()) continue;
            Button* b = (*m)->object().GetComponent<Button>();
            if (b && b->IsInteractable()) return b;
        }
    }
    return nullptr;
}

}  // namespace engine
