/*
 * Serves the app scheme from the embedded asset table. on_request checks that a URI lies under the
 * app origin, looks up its path and passes the result to answer. answer builds a WebKit response
 * from an in-memory stream with fixed headers. Only HTML responses carry the content security
 * policy.
 */
#include "window/scheme_handler.hpp"

#include <libsoup/soup.h>

#include <memory>
#include <string>

#include "assets/asset_table.hpp"
#include "assets/content_security_policy.hpp"
#include "assets/content_types.hpp"
#include "platform/glib_ptr.hpp"

namespace dovrik {
namespace {

struct HeadersUnref {
    void operator()(SoupMessageHeaders* headers) const noexcept {
        soup_message_headers_unref(headers);
    }
};

void answer(WebKitURISchemeRequest* request, int status, std::string body,
            std::string_view content_type, bool html) {
    // The bytes own the body for as long as WebKit reads the stream.
    auto* owned = new std::string(std::move(body));
    // The free function deletes the string when the last reference to the bytes goes, that is,
    // once the stream has finished with them.
    GBytes* bytes = g_bytes_new_with_free_func(
        owned->data(), owned->size(), [](gpointer data) { delete static_cast<std::string*>(data); },
        owned);
    const auto size = static_cast<gint64>(g_bytes_get_size(bytes));
    auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes));
    // The stream holds its own reference to the bytes, so ours is dropped here.
    g_bytes_unref(bytes);
    auto response = adopt(webkit_uri_scheme_response_new(stream.get(), size));
    webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(status), nullptr);
    // Once headers are set WebKit ignores set_content_type, so the type goes in with them.
    std::unique_ptr<SoupMessageHeaders, HeadersUnref> headers(
        soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE));
    soup_message_headers_append(headers.get(), "Content-Type", std::string(content_type).c_str());
    soup_message_headers_append(headers.get(), "X-Content-Type-Options", "nosniff");
    soup_message_headers_append(headers.get(), "Cache-Control", "no-cache");
    if (html) {
        soup_message_headers_append(headers.get(), "Content-Security-Policy",
                                    content_security_policy().c_str());
    }
    // release hands the headers to the response, which owns them from here on.
    webkit_uri_scheme_response_set_http_headers(response.get(), headers.release());
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void on_request(WebKitURISchemeRequest* request, gpointer) {
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    const std::string prefix = std::string(kAppOrigin) + "/";
    if (uri == nullptr || std::string_view(uri).substr(0, prefix.size()) != prefix) {
        answer(request, 404, {}, "text/plain; charset=utf-8", false);
        return;
    }
    try {
        auto asset = load_asset(std::string_view(uri).substr(prefix.size() - 1));
        if (!asset) {
            answer(request, 404, {}, "text/plain; charset=utf-8", false);
            return;
        }
        const bool html = is_html_content_type(asset->content_type);
        answer(request, 200, std::move(asset->body), asset->content_type, html);
    } catch (const std::exception& e) {
        // A failing lookup becomes a load error in the view rather than an HTTP status.
        GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, e.what()));
        webkit_uri_scheme_request_finish_error(request, error.get());
    }
}

}  // namespace

void register_app_scheme(WebKitWebContext* context) {
    // No user data or destroy function is passed, because on_request keeps no state.
    webkit_web_context_register_uri_scheme(context, kAppScheme, on_request, nullptr, nullptr);
    webkit_security_manager_register_uri_scheme_as_secure(
        webkit_web_context_get_security_manager(context), kAppScheme);
}

}  // namespace dovrik
