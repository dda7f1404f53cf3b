// Checks a JSON value against the small subset of JSON Schema that the AI routes use to describe
// both the requests they take and the answers they ask the model for: `type` (a name or a list of
// names), `properties` with `required`, `items`, `enum` and `pattern`. The same schema that is
// sent to the model therefore decides whether its answer is usable.
//
// The check returns a copy that holds only the properties the schema lists: extra fields a model
// adds are dropped, a missing or mistyped one refuses the whole value. A schema without `type`
// accepts any value as it is.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <variant>

namespace dovrik::server {

struct ShapeMismatch {
    // Where the value went wrong, e.g. "plan[2].start", and why.
    std::string path;
    std::string reason;
};

std::variant<nlohmann::json, ShapeMismatch> conform(const nlohmann::json& value,
                                                    const nlohmann::json& schema);

}  // namespace dovrik::server
