#include "engine/ui/register_ui_types.h"

#include "engine/ui/back_key_button.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/event_system.h"
#include "engine/ui/font.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/physics_raycaster.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

namespace engine {

void RegisterUiTypes() {
    TypeRegistry& r = TypeRegistry::Global();
    r.Asset<Sprite>("Sprite");
    r.Asset<Font>("Font");
    r.Component<RectTransform>("RectTransform");
    r.Component<Canvas>("Canvas");
    r.Component<CanvasScaler>("CanvasScaler");
    r.Component<CanvasGroup>("CanvasGroup");
    r.Component<Graphic>("Graphic");
    r.Component<Image>("Image");
    r.Component<Text>("Text");
    r.Component<Button>("Button");
    r.Component<BackKeyButton>("BackKeyButton");
    r.Component<Toggle>("Toggle");
    r.Component<EventSystem>("EventSystem");
    r.Component<PhysicsRaycaster>("PhysicsRaycaster");
}

}  // namespace engine
