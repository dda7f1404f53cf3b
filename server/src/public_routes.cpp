#include "http_support.hpp"
#include "routes.hpp"
#include "text_checks.hpp"

namespace dovrik::server {

using httplib::Request;
using httplib::Response;

void register_public_routes(httplib::Server& http, Services& s) {
    http.Get("/geo", guarded([&s](const Request&, Response& res) {
                 send_json(res, 200, {{"country", s.config.geo_country}});
             }));
    http.Get("/fx", guarded([&s](const Request& req, Response& res) {
                 const std::string from = req.get_param_value("from");
                 if (!from.empty() && !is_calendar_date(from)) {
                     throw invalid_request("`from` must be a date YYYY-MM-DD");
                 }
                 send_json(res, 200, {{"rates", s.fx.rates_from(from)}});
             }));
    http.Get("/crisis-contacts", guarded([&s](const Request&, Response& res) {
                 send_json(res, 200, s.crisis_contacts);
             }));
}

}  // namespace dovrik::server
