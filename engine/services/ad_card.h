#pragma once
// The full-screen card an advert is shown on (a UI template of the data). It counts down in
// real time; once the countdown has run out its close button appears, and closing it ends the
// advert. A rewarded advert says that the reward comes at the end. Play holds still while the
// card stands.
#include <functional>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/play_hold.h"
#include "engine/core/reflect.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace engine {

class AdCard final : public Component {
public:
    Handle<Text> titleText;
    Handle<Text> countdownText;
    Handle<Button> closeButton;

    // Set by whoever shows the card; `onClosed` receives the seconds the card was on screen.
    void Begin(bool rewarded, float seconds, std::function<void(float)> onClosed);
    void Close();

    float elapsed() const { return elapsed_; }
    bool canClose() const { return elapsed_ + 1e-4f >= seconds_; }

    static void Reflect(TypeBuilder<AdCard>& t);

protected:
    void OnCreate() override { hold_.Take(); }
    void OnDestroy() override { hold_.Release(); }
    void OnUpdate() override;

private:
    void Refresh();
    bool rewarded_ = false;
    float seconds_ = 0;
    float elapsed_ = 0;
    int shownSeconds_ = -1;
    std::function<void(float)> onClosed_;
    PlayHold hold_;
};

}  // namespace engine
