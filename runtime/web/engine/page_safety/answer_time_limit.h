#pragma once

#include <webkit2/webkit2.h>

#include <chrono>

namespace rt {

// The engine waits for ever on a server that takes the request and never
// answers. This gives each of the view's page loads a time limit for the
// answer: a load still without one then is stopped and the view says that no
// answer came, naming the site. A load that has its answer (a page that
// streams in slowly, a download, a question for a password) is never cut.
class AnswerTimeLimit {
  public:
    explicit AnswerTimeLimit(WebKitWebView* view);
    ~AnswerTimeLimit();
    AnswerTimeLimit(const AnswerTimeLimit&) = delete;
    AnswerTimeLimit& operator=(const AnswerTimeLimit&) = delete;

  private:
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer limit);
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer limit);
    static gboolean on_authenticate(WebKitWebView*, WebKitAuthenticationRequest*, gpointer limit);
    static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                          gpointer limit);
    static gboolean on_limit(gpointer limit);

    void start();
    void stop();

    WebKitWebView* view_;
    guint source_ = 0;
};

}  // namespace rt
