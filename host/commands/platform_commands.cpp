/*
 * Provides the platform error messages, the link check and the app information answer, and
 * registers the platform commands. open_url validates a link before the Platform sees it. The two
 * dialog commands return bodies that answer later, through the Platform's callback, instead of
 * through answer(). All of these commands run on the UI thread and keep a reference to the
 * Platform.
 */
#include "commands/platform_commands.hpp"

#include <glib.h>

#include <algorithm>
#include <memory>
#include <string_view>

#include "platform/app_paths.hpp"
#include "platform/build_config.hpp"
#include "platform/glib_ptr.hpp"

namespace dovrik {

PlatformError PlatformError::unsupported_link(const std::string& url) {
    return PlatformError("ссылку нельзя открыть: поддерживаются только http, https и mailto (" +
                         url + ")");
}

PlatformError PlatformError::cannot_open_link(const std::string& detail) {
    return PlatformError("не удалось открыть ссылку: " + detail);
}

PlatformError PlatformError::dialog_failed(const std::string& detail) {
    return PlatformError("не удалось показать окно выбора файла: " + detail);
}

namespace {

// A phone number for the system's dialler: "tel:", an optional "+" and 1 to 16 digits, nothing
// else (the crisis dialog's Call button).
bool is_phone_link(std::string_view url) {
    constexpr std::string_view kScheme = "tel:";
    // Only this exact lowercase scheme counts as a phone link.
    if (!url.starts_with(kScheme)) return false;
    std::string_view number = url.substr(kScheme.size());
    if (number.starts_with('+')) number.remove_prefix(1);
    // E.g. "tel:+4912345" is accepted, while "tel:+" (no digits), "tel:123-456" (a dash) and any
    // number of 17 digits are not.
    return !number.empty() && number.size() <= 16 &&
           std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool is_openable_link(const std::string& url) {
    // A "tel:" link that fails the strict check falls through to the URI parse, where its scheme
    // matches none of the accepted ones, so it is refused.
    if (is_phone_link(url)) return true;
    struct UriUnref {
        void operator()(GUri* uri) const noexcept { g_uri_unref(uri); }
    };
    // The deleter unrefs the parsed URI on every return path; a failed parse leaves it null.
    std::unique_ptr<GUri, UriUnref> uri(g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr));
    if (!uri) return false;
    const std::string scheme = g_uri_get_scheme(uri.get());
    if (scheme == "mailto") return true;
    const char* host = g_uri_get_host(uri.get());
    return (scheme == "http" || scheme == "https") && host != nullptr && *host != '\0';
}

nlohmann::json app_info(const std::string& mode) {
    auto list = [](const auto& items) {
        nlohmann::json array = nlohmann::json::array();
        // Each entry is copied into a std::string so the JSON array holds plain strings, whatever
        // the element type of the config list.
        for (const auto item : items) array.push_back(std::string(item));
        return array;
    };
    // The Google client secret stays in the host: it is not part of the page's configuration.
    return {
        {"version", kVersion},
        {"mode", mode},
        {"config",
         {
             {"apiBaseUrls", list(build_config::kApiBaseUrls)},
             {"googleClientId", std::string(build_config::kGoogleClientId)},
             {"googleApiHost", std::string(build_config::kGoogleApiHost)},
             {"updateEndpoints", list(build_config::kUpdateEndpoints)},
             {"updatePublicKey", std::string(build_config::kUpdatePublicKey)},
         }},
    };
}

namespace {

std::vector<FileFilter> read_filters(const Arguments& args) {
    std::vector<FileFilter> filters;
    const auto& list = args.array("filters");
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Arguments filter(list[i], "filters[" + std::to_string(i) + "].");
        // Each filter must have a string "name" and an "extensions" array; errors are named by
        // index, e.g. "filters[1].name".
        FileFilter read{filter.string("name"), {}};
        const auto& extensions = filter.array("extensions");
        for (const auto& extension : extensions) {
            // A non-string entry refuses the whole call as "filters[i].extensions", without naming
            // the entry's own index.
            if (!extension.is_string()) {
                throw BridgeError::wrong_type("filters[" + std::to_string(i) + "].extensions",
                                              expected::array_of_strings);
            }
            read.extensions.push_back(extension.get<std::string>());
        }
        filters.push_back(std::move(read));
    }
    return filters;
}

Body dialog_body(Platform& platform, FileDialogRequest request, bool save) {
    return [&platform, request = std::move(request), save](Reply reply) {
        // The reply is copied into the callback, so the dialog can answer after this body has
        // returned: a chosen path as a JSON string, a cancel as null.
        auto answer = [reply](std::optional<std::string> path) {
            reply(Outcome::ok(path ? nlohmann::json(*path).dump() : "null"));
        };
        if (save) {
            // An exception thrown by the Platform call itself is caught by the dispatcher's guard
            // and answered as a failure.
            platform.choose_save_path(request, answer);
        } else {
            platform.choose_open_path(request, answer);
        }
    };
}

}  // namespace

void add_platform_commands(CommandTable& table, Platform& platform) {
    table.add("app_info", RunsOn::ui_thread, [&platform](const Arguments&) {
        return answer([&platform] { return app_info(platform.mode()); });
    });
    table.add("open_url", RunsOn::ui_thread, [&platform](const Arguments& args) {
        return answer([&platform, url = args.string("url")] {
            // The link is checked before the Platform is called, so the Platform never receives a
            // scheme outside the accepted set.
            if (!is_openable_link(url)) throw PlatformError::unsupported_link(url);
            // "opened" is false when this platform leaves opening the link to the page.
            return nlohmann::json{{"opened", platform.open_url(url)}};
        });
    });
    table.add("dialog_save", RunsOn::ui_thread, [&platform](const Arguments& args) {
        // The request is built in Prepare, so bad arguments are refused before any dialog is
        // shown; save dialogs require "suggestedName".
        FileDialogRequest request{args.optional_string("title"), args.string("suggestedName"),
                                  read_filters(args)};
        return dialog_body(platform, std::move(request), /*save=*/true);
    });
    table.add("dialog_open", RunsOn::ui_thread, [&platform](const Arguments& args) {
        // Open dialogs leave suggested_name empty and read only the title and the filters.
        FileDialogRequest request{args.optional_string("title"), {}, read_filters(args)};
        return dialog_body(platform, std::move(request), /*save=*/false);
    });
    table.add("notify_permission", RunsOn::ui_thread, [&platform](const Arguments&) {
        return answer([&platform] {
            // The permission is answered as the JSON string "granted" or "denied", not as a
            // boolean.
            return nlohmann::json(platform.notifications_allowed() ? "granted" : "denied");
        });
    });
    table.add("notify", RunsOn::ui_thread, [&platform](const Arguments& args) {
        return answer([&platform, title = args.string("title"), body = args.string("body")] {
            platform.notify(title, body);
        });
    });
    table.add("app_restart", RunsOn::ui_thread, [&platform](const Arguments&) {
        // The body answers null right after restart() returns, which only schedules the restart.
        return answer([&platform] { platform.restart(); });
    });
}

}  // namespace dovrik
