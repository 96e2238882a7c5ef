#pragma once
// The window of the consent dialog (a UI template of the data): its buttons call these methods
// through their bound calls. Accept closes the dialog, which stores the answer, and removes the
// window. The window outlives scene loads until it is answered, and holds play still while it
// stands: no level runs under it.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/play_hold.h"
#include "engine/core/reflect.h"
#include "engine/services/consent_dialog.h"

namespace engine {

class ConsentDialogWindow final : public Component {
public:
    void OpenTermsOfService();
    void OpenPrivacyPolicy();
    void Accept();

    void Bind(std::shared_ptr<ConsentDialog> dialog) { dialog_ = std::move(dialog); }
    ConsentDialog* dialog() const { return dialog_.get(); }

    static void Reflect(TypeBuilder<ConsentDialogWindow>& t);

protected:
    void OnCreate() override { hold_.Take(); }
    void OnDestroy() override { hold_.Release(); }

private:
    std::shared_ptr<ConsentDialog> dialog_;
    PlayHold hold_;
};

}  // namespace engine
