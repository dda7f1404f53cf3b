/*
 * Registers the three GET routes that need no sign-in. /geo and /crisis-contacts answer from
 * values held in Services. /fx spends one token from the caller address's fx limiter and checks
 * the optional `from`. It then takes the current shared FxAnswer and streams the tail of its text
 * that was asked for, wrapped in a JSON envelope.
 */
#include <algorithm>
#include <memory>

#include "http_support.hpp"
#include "routes.hpp"
#include "text_checks.hpp"

namespace dovrik::server {

using httplib::Request;
using httplib::Response;

namespace {

// Sends `{"rates":[…]}` from the shared answer without copying it: the answer holds the text
// for as long as the response is being written, and each write hands the socket a piece of it.
void send_rates(Response& res, std::shared_ptr<const FxAnswer> answer, std::string_view entries) {
    // The body is three consecutive pieces (head, entries, tail), and the provider picks the one
    // that holds `offset`. With a 10-byte kHead and 100 bytes of entries, offset 110 is the first
    // byte of the tail.
    static constexpr std::string_view kHead = R"({"rates":[)";
    static constexpr std::string_view kTail = "]}";
    static constexpr std::size_t kPiece = 64 * 1024;
    res.status = 200;
    res.set_header("Cache-Control", "no-store");
    const std::size_t length = kHead.size() + entries.size() + kTail.size();
    // The lambda owns a reference to the answer, which keeps alive the text that `entries` views
    // for as long as the provider exists.
    res.set_content_provider(length, "application/json",
                             [answer = std::move(answer), entries](
                                 std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                 std::string_view part;
                                 if (offset < kHead.size()) {
                                     part = kHead.substr(offset);
                                 } else if (offset < kHead.size() + entries.size()) {
                                     part = entries.substr(offset - kHead.size());
                                 } else {
                                     part = kTail.substr(offset - kHead.size() - entries.size());
                                 }
                                 // A write never exceeds what is left of the current piece, the
                                 // bytes requested, or 64 KiB. A call that ends at a piece
                                 // boundary is followed by one at the next offset, which lands in
                                 // the next piece.
                                 part = part.substr(0, std::min({part.size(), length, kPiece}));
                                 return sink.write(part.data(), part.size());
                             });
}

}  // namespace

void register_public_routes(httplib::Server& http, Services& s) {
    http.Get("/geo", guarded([&s](const Request&, Response& res) {
                 send_json(res, 200, {{"country", s.config.geo_country}});
             }));
    http.Get("/fx", guarded([&s](const Request& req, Response& res) {
                 // The token is spent before `from` is checked, so malformed requests also count
                 // against the address.
                 s.limits.fx.spend(req.remote_addr);
                 const std::string from = req.get_param_value("from");
                 // An empty `from` skips the date check and is passed to entries_from unchanged.
                 if (!from.empty() && !is_calendar_date(from)) {
                     throw invalid_request("`from` must be a date YYYY-MM-DD");
                 }
                 auto answer = s.fx.answer();
                 const std::string_view entries = answer->entries_from(from);
                 send_rates(res, std::move(answer), entries);
             }));
    http.Get("/crisis-contacts", guarded([&s](const Request&, Response& res) {
                 send_json(res, 200, s.crisis_contacts);
             }));
}

}  // namespace dovrik::server
