#include "game/cutting/cut_juice.h"

#include "engine/core/object.h"
#include "game/core/_game_manager.h"
#include "game/core/drawn_colors.h"
#include "game/cutting/object_default.h"
#include "game/cutting/object_on_plate.h"
#include "game/cutting/tool.h"
#include "game/stage/stage_progress_manager.h"

void CutJuice::OnStart() {
    if (StageProgressManager* progress = _GameManager::stageProgressManager())
        progress->OnCutEvent.Add(this, &CutJuice::OnCut);
}

void CutJuice::OnCut(std::string result) {
    if (result != "Good" && result != "Perfect" && result != "ReverseGood") return;
    const Tool* t = tool.get();
    Kobu::Visual::VFXController* vfx = vfxController.get();
    // The object is raised while the knife still holds it as the one it cuts.
    const ObjectOnPlate* cut = t ? t->currentObjectOnPlate() : nullptr;
    // Objects that fall apart into halves; a pressed one bursts with particles of its own.
    if (!dynamic_cast<const ObjectDefault*>(cut) || !vfx) return;
    vfx->SetColor(DrawnColors::Display(cut->objectColor));
    vfx->SetVFX(cut->transform().position() + engine::Vec3(0, height, 0), Kobu::Visual::VFXtypes::spray);
}
