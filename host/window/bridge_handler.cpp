#include "window/bridge_handler.hpp"

#include <memory>

#include "dovrik/bounded_json.hpp"
#include "platform/glib_ptr.hpp"

namespace dovrik {
namespace {

struct ReplyUnref {
    void operator()(WebKitScriptMessageReply* reply) const noexcept {
        webkit_script_message_reply_unref(reply);
    }
};
// Shared because the dispatcher's Reply is copyable; the last copy lets the reply go.
using SharedReply = std::shared_ptr<WebKitScriptMessageReply>;

// A message sent as JSON text is answered with JSON text, which the page parses itself: the
// message and its answer are then parsed once each (here and in the page), instead of being
// turned into JavaScript objects in this process, written out as JSON and parsed again. A
// message sent as an object (older pages, the test probes) is answered with an object.
void resolve(WebKitScriptMessageReply* reply, JSCContext* context, bool as_text,
             const Outcome& outcome) {
    if (!outcome.is_ok()) {
        webkit_script_message_reply_return_error_message(reply, outcome.text.c_str());
        return;
    }
    auto value = adopt(as_text ? jsc_value_new_string(context, outcome.text.c_str())
                               : jsc_value_new_from_json(context, outcome.text.c_str()));
    webkit_script_message_reply_return_value(reply, value.get());
}

}  // namespace

BridgeHandler::BridgeHandler(WebKitUserContentManager* manager, const Dispatcher& dispatcher)
    : manager_(manager), dispatcher_(dispatcher) {
    webkit_user_content_manager_register_script_message_handler_with_reply(
        manager_, kBridgeHandlerName, nullptr);
    signal_id_ = g_signal_connect(manager_, "script-message-with-reply-received::dovrik",
                                  G_CALLBACK(on_message), this);
}

BridgeHandler::~BridgeHandler() {
    g_signal_handler_disconnect(manager_, signal_id_);
    webkit_user_content_manager_unregister_script_message_handler(manager_, kBridgeHandlerName);
}

gboolean BridgeHandler::on_message(WebKitUserContentManager*, JSCValue* value,
                                   WebKitScriptMessageReply* reply, gpointer self) {
    auto* handler = static_cast<BridgeHandler*>(self);
    if (handler->observer_) handler->observer_();
    const bool as_text = jsc_value_is_string(value) != 0;
    GCharPtr json_text(as_text ? jsc_value_to_string(value) : jsc_value_to_json(value, 0));
    auto message = parse_bounded_json_or_discarded(json_text ? json_text.get() : "null");

    SharedReply shared(webkit_script_message_reply_ref(reply), ReplyUnref{});
    auto context = retain(jsc_value_get_context(value));
    handler->dispatcher_.dispatch_message(
        message, [shared, as_text, context = std::shared_ptr<JSCContext>(std::move(context))](
                     Outcome outcome) { resolve(shared.get(), context.get(), as_text, outcome); });
    return TRUE;
}

}  // namespace dovrik
