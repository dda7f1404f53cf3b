// The window's command bridge: the page's
//   window.webkit.messageHandlers.dovrik.postMessage({command, args})
// reaches the dispatcher, and the Promise resolves with the JSON result or rejects with an
// Error whose message is the host's text.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>

#include "commands/command_table.hpp"

namespace dovrik {

inline constexpr const char* kBridgeHandlerName = "dovrik";

class BridgeHandler {
  public:
    // `dispatcher` must outlive the handler; the handler must outlive the content manager's use.
    BridgeHandler(WebKitUserContentManager* manager, const Dispatcher& dispatcher);
    ~BridgeHandler();
    BridgeHandler(const BridgeHandler&) = delete;
    BridgeHandler& operator=(const BridgeHandler&) = delete;

    // Test hook: sees every message as it arrives (the round-trip benchmark times them).
    void set_observer(std::function<void()> observer) { observer_ = std::move(observer); }

  private:
    static gboolean on_message(WebKitUserContentManager* manager, JSCValue* value,
                               WebKitScriptMessageReply* reply, gpointer self);

    WebKitUserContentManager* manager_;
    const Dispatcher& dispatcher_;
    gulong signal_id_ = 0;
    std::function<void()> observer_;
};

}  // namespace dovrik
