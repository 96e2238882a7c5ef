#include "engine/services/ad_card.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/object.h"

namespace engine {

void AdCard::Reflect(TypeBuilder<AdCard>& t) {
    t.Field("titleText", &AdCard::titleText)
        .Field("countdownText", &AdCard::countdownText)
        .Field("closeButton", &AdCard::closeButton)
        .Method("Close", &AdCard::Close);
}

void AdCard::Begin(bool rewarded, float seconds, std::function<void(float)> onClosed) {
    rewarded_ = rewarded;
    seconds_ = seconds;
    elapsed_ = 0;
    shownSeconds_ = -1;
    onClosed_ = std::move(onClosed);
    if (titleText) titleText->SetText(rewarded ? "Watch to the end for your reward" : "Advertisement");
    Refresh();
}

void AdCard::OnUpdate() {
    elapsed_ += Time::unscaledDeltaTime();
    Refresh();
}

void AdCard::Refresh() {
    const int left = std::max(0, static_cast<int>(std::ceil(seconds_ - elapsed_ - 1e-4f)));
    if (left == shownSeconds_) return;
    shownSeconds_ = left;
    if (countdownText) {
        if (left > 0)
            countdownText->SetText((rewarded_ ? "Reward in " : "Close in ") + std::to_string(left));
        else
            countdownText->SetText(rewarded_ ? "Reward earned" : "");
    }
    if (closeButton) closeButton->object().SetActive(left == 0);
}

void AdCard::Close() {
    if (!canClose() || isDestroyPending()) return;
    auto done = std::move(onClosed_);
    const float watched = elapsed_;
    hold_.Release();
    Destroy(&object());
    if (done) done(watched);
}

}  // namespace engine
