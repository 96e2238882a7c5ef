#include "engine/services/consent_dialog_window.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

void ConsentDialogWindow::Reflect(TypeBuilder<ConsentDialogWindow>& t) {
    t.Method("OpenTermsOfService", &ConsentDialogWindow::OpenTermsOfService)
        .Method("OpenPrivacyPolicy", &ConsentDialogWindow::OpenPrivacyPolicy)
        .Method("Accept", &ConsentDialogWindow::Accept);
}

void ConsentDialogWindow::OpenTermsOfService() {
    if (dialog_) dialog_->OpenTermsOfService();
}

void ConsentDialogWindow::OpenPrivacyPolicy() {
    if (dialog_) dialog_->OpenPrivacyPolicy();
}

void ConsentDialogWindow::Accept() {
    if (isDestroyPending()) return;  // one answer, however many clicks
    std::shared_ptr<ConsentDialog> d = std::move(dialog_);
    hold_.Release();  // play goes on at once, not at the end of the frame
    Destroy(&object());
    if (d) d->Close();
}

}  // namespace engine
