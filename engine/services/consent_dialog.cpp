#include "engine/services/consent_dialog.h"

#include "engine/core/log.h"
#include "engine/platform/url_opener.h"

namespace engine {

namespace {
ConsentDialog::Presenter& ThePresenter() {
    static ConsentDialog::Presenter p;
    return p;
}
std::shared_ptr<ConsentDialog>& TheCurrent() {
    static std::shared_ptr<ConsentDialog> current;
    return current;
}
void OpenLink(const std::string& url, const char* what) {
    std::string error;
    if (!UrlOpener::Open(url, error)) Log::Warning(std::string("consent dialog: cannot open the ") + what + ": " + error);
}
}  // namespace

std::shared_ptr<ConsentDialog> ConsentDialog::CreateTermsOfServiceDialog() {
    std::shared_ptr<ConsentDialog> d(new ConsentDialog());
    d->self_ = d;
    return d;
}

ConsentDialog& ConsentDialog::SetTermsOfServiceUrl(std::string url) {
    termsUrl_ = std::move(url);
    return *this;
}

ConsentDialog& ConsentDialog::SetPrivacyPolicyUrl(std::string url) {
    privacyUrl_ = std::move(url);
    return *this;
}

void ConsentDialog::Show(std::function<void()> onClosed) {
    onClosed_ = std::move(onClosed);
    std::shared_ptr<ConsentDialog> self = self_.lock();
    if (!ThePresenter() || !ThePresenter()(self)) {
        Log::Warning("consent dialog: there is no window to show it in; it stays unanswered");
        return;
    }
    shown_ = true;
    TheCurrent() = self;
}

void ConsentDialog::OpenTermsOfService() { OpenLink(termsUrl_, "terms of service"); }
void ConsentDialog::OpenPrivacyPolicy() { OpenLink(privacyUrl_, "privacy policy"); }

void ConsentDialog::Close() {
    if (closed_) return;
    closed_ = true;
    std::shared_ptr<ConsentDialog> keep = self_.lock();  // the callback may drop the last reference
    if (TheCurrent().get() == this) TheCurrent().reset();
    if (onClosed_) {
        auto fn = std::move(onClosed_);
        fn();
    }
}

std::shared_ptr<ConsentDialog> ConsentDialog::Current() { return TheCurrent(); }

void ConsentDialog::SetPresenter(Presenter presenter) { ThePresenter() = std::move(presenter); }

}  // namespace engine
