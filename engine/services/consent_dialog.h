#pragma once
// The consent (terms-of-service) dialog of the advertising network: a modal window with the
// network's terms-of-service and privacy-policy links and a button that closes it. The dialog is
// made, given its links and shown; its closing calls back once.
//
// How it goes on screen is the host's: it installs a presenter that puts up the dialog's window
// (a UI template from the data) and has the window's buttons call OpenTermsOfService,
// OpenPrivacyPolicy and Close. With no presenter the dialog can't be shown: Show logs a warning
// and the closing never comes, as with a user who never answers.
#include <functional>
#include <memory>
#include <string>

namespace engine {

class ConsentDialog {
public:
    static std::shared_ptr<ConsentDialog> CreateTermsOfServiceDialog();

    ConsentDialog& SetTermsOfServiceUrl(std::string url);
    ConsentDialog& SetPrivacyPolicyUrl(std::string url);
    void Show(std::function<void()> onClosed);

    const std::string& termsOfServiceUrl() const { return termsUrl_; }
    const std::string& privacyPolicyUrl() const { return privacyUrl_; }
    bool shown() const { return shown_; }
    bool closed() const { return closed_; }

    // The window's buttons. A link that can't be opened is logged as a warning.
    void OpenTermsOfService();
    void OpenPrivacyPolicy();
    // Runs the closing callback, once.
    void Close();

    // The dialog on screen now, or null.
    static std::shared_ptr<ConsentDialog> Current();

    using Presenter = std::function<bool(const std::shared_ptr<ConsentDialog>&)>;
    static void SetPresenter(Presenter presenter);

private:
    ConsentDialog() = default;
    std::weak_ptr<ConsentDialog> self_;
    std::string termsUrl_;
    std::string privacyUrl_;
    std::function<void()> onClosed_;
    bool shown_ = false;
    bool closed_ = false;
};

}  // namespace engine
