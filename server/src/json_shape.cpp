/*
 * Walks a value alongside its schema, recursing through properties and items, and builds a copy
 * that keeps only the object properties the schema names. A mismatch at any depth is thrown as
 * ShapeMismatch carrying a path such as "plan[2].start"; conform catches it and returns it as the
 * variant's second alternative, so callers never see the exception.
 */
#include "json_shape.hpp"

#include <algorithm>
#include <regex>

namespace dovrik::server {

namespace {

using nlohmann::json;

bool has_type(const json& value, const std::string& type) {
    if (type == "string") return value.is_string();
    if (type == "boolean") return value.is_boolean();
    if (type == "integer") return value.is_number_integer();
    // is_number is also true for integers, so "number" accepts both 3 and 3.5.
    if (type == "number") return value.is_number();
    if (type == "object") return value.is_object();
    if (type == "array") return value.is_array();
    if (type == "null") return value.is_null();
    // An unknown type name matches nothing, so a schema with a misspelled type refuses every
    // value.
    return false;
}

bool matches_type(const json& value, const json& type) {
    if (type.is_string()) return has_type(value, type.get<std::string>());
    // A list of names accepts the value when any one matches: ["string", "null"] accepts null.
    return std::any_of(type.begin(), type.end(),
                       [&](const json& one) { return has_type(value, one.get<std::string>()); });
}

std::string join(const std::string& path, const std::string& key) {
    // The root path is empty, so a top-level key reads "start" rather than ".start".
    return path.empty() ? key : path + "." + key;
}

// Throws the mismatch; conform() turns it into its result.
json walk(const json& value, const json& schema, const std::string& path) {
    const auto type = schema.find("type");
    // Without `type` the value is returned as it is, and any enum, pattern or properties in that
    // schema are ignored.
    if (type == schema.end()) return value;
    if (!matches_type(value, *type)) throw ShapeMismatch{path, "has the wrong type"};
    if (const auto allowed = schema.find("enum"); allowed != schema.end()) {
        // The enum test uses JSON equality, so the string "1" does not match the number 1.
        if (std::find(allowed->begin(), allowed->end(), value) == allowed->end()) {
            throw ShapeMismatch{path, "is not one of the allowed values"};
        }
    }
    if (value.is_string()) {
        if (const auto pattern = schema.find("pattern"); pattern != schema.end()) {
            // regex_search matches anywhere in the string unless the pattern is anchored with ^
            // and $; the pattern is compiled anew on each call.
            if (!std::regex_search(value.get_ref<const std::string&>(),
                                   std::regex(pattern->get<std::string>()))) {
                throw ShapeMismatch{path, "has the wrong form"};
            }
        }
        return value;
    }
    if (value.is_object()) {
        const auto properties = schema.find("properties");
        // An object schema without `properties` keeps every field.
        if (properties == schema.end()) return value;
        if (const auto required = schema.find("required"); required != schema.end()) {
            // A required name that `properties` does not list is checked for presence but then
            // left out of the copy.
            for (const auto& name : *required) {
                if (!value.contains(name.get<std::string>())) {
                    throw ShapeMismatch{join(path, name.get<std::string>()), "is missing"};
                }
            }
        }
        json kept = json::object();
        for (const auto& [name, property] : properties->items()) {
            const auto found = value.find(name);
            // An absent optional property is simply left out of the copy.
            if (found == value.end()) continue;
            kept[name] = walk(*found, property, join(path, name));
        }
        return kept;
    }
    if (value.is_array()) {
        const auto items = schema.find("items");
        if (items == schema.end()) return value;
        json kept = json::array();
        for (std::size_t i = 0; i < value.size(); ++i) {
            // Indices are appended as "[i]", and join adds ".name" below, giving paths such as
            // "plan[2].start".
            kept.push_back(walk(value[i], *items, path + "[" + std::to_string(i) + "]"));
        }
        return kept;
    }
    return value;
}

}  // namespace

std::variant<json, ShapeMismatch> conform(const json& value, const json& schema) {
    try {
        return walk(value, schema, "");
    } catch (const ShapeMismatch& mismatch) {
        return mismatch;
    }
}

}  // namespace dovrik::server
