// Browser mode's HTTP server: the embedded interface and the command table on 127.0.0.1 only,
// for real browsers and for machines without a display. Every request needs this run's token;
// requests with a foreign Host or Origin are refused, so neither other local users' web pages
// nor DNS rebinding can reach the user's data. Requests are judged on their head before any
// body is read, bodies are limited, and connections that send nothing or drip bytes hold no
// worker (browser_connections.hpp), so other local programs cannot stall the page.
#pragma once

#include <glib.h>

#include <memory>
#include <string>

#include "commands/command_table.hpp"

namespace dovrik {

class BrowserServer {
  public:
    inline static constexpr const char* kCookieName = "dovrik_token";
    inline static constexpr int kDefaultPort = 8787;

    // Calls are dispatched on `ui_context`, whose thread must be running its main loop while
    // the server answers.
    BrowserServer(const Dispatcher& dispatcher, GMainContext* ui_context, std::string token);
    ~BrowserServer();
    BrowserServer(const BrowserServer&) = delete;
    BrowserServer& operator=(const BrowserServer&) = delete;

    // Binds 127.0.0.1:port (0 picks a free port) and returns the bound port; throws when the
    // port is taken, also by another server that would otherwise share it.
    int bind(int port);
    // Answers requests on background threads until stop().
    void start();
    // Waits for the requests in progress; their calls need the UI thread's loop still running.
    void stop();

    int port() const;
    // The address to open: it carries this run's token, which the server trades for a cookie.
    // It stays valid for the whole run, in any number of browsers and tabs.
    std::string start_address() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A fresh random token for one run of browser mode.
std::string new_browser_token();

}  // namespace dovrik
