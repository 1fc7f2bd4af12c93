#include "json_schema.h"

#include <regex>

using nlohmann::json;

namespace {

bool has_type(const json& value, const std::string& type) {
  if (type == "integer")
    return value.is_number_integer() ||
           (value.is_number_float() && value.get<double>() == static_cast<long long>(value.get<double>()));
  return (type == "null" && value.is_null()) || (type == "boolean" && value.is_boolean()) ||
         (type == "number" && value.is_number()) || (type == "string" && value.is_string()) ||
         (type == "array" && value.is_array()) || (type == "object" && value.is_object());
}

std::string type_of(const json& value) {
  return value.is_number_integer() ? "integer" : value.type_name();
}

// JSON text for a message, kept short.
std::string shown(const json& value) {
  const std::string text = value.dump();
  return text.size() <= 40 ? text : text.substr(0, 37) + "...";
}

std::string place(const std::string& at) { return at.empty() ? "" : "at " + at + ": "; }

struct check {
  std::string* why;  // null while a branch is only tried

  bool fail(const std::string& at, const std::string& what) const {
    if (why)
      *why = place(at) + what;
    return false;
  }
  bool quietly(const json& schema, const json& value, const std::string& at) const {
    return check{nullptr}.accepts(schema, value, at);
  }
  bool accepts(const json& schema, const json& value, const std::string& at) const;
  bool accepts_type(const json& schema, const json& value, const std::string& at) const;
  bool accepts_object(const json& schema, const json& value, const std::string& at) const;
  bool accepts_array(const json& schema, const json& value, const std::string& at) const;
  bool accepts_scalar(const json& schema, const json& value, const std::string& at) const;
  bool accepts_combined(const json& schema, const json& value, const std::string& at) const;
};

std::string below(const std::string& at, const std::string& key) {
  return at.empty() ? key : at + "/" + key;
}

bool check::accepts_type(const json& schema, const json& value, const std::string& at) const {
  if (!schema.contains("type"))
    return true;
  const json& type = schema["type"];
  const json types = type.is_array() ? type : json::array({type});
  for (const json& t : types)
    if (has_type(value, t.get<std::string>()))
      return true;
  std::string names;
  for (const json& t : types)
    names += (names.empty() ? "" : " or ") + t.get<std::string>();
  return fail(at, "is " + type_of(value) + ", not " + names);
}

bool check::accepts_object(const json& schema, const json& value, const std::string& at) const {
  if (!value.is_object())
    return true;
  if (schema.contains("required"))
    for (const json& key : schema["required"])
      if (!value.contains(key.get<std::string>()))
        return fail(at, "has no " + key.get<std::string>());
  const json properties = schema.value("properties", json::object());
  for (const auto& item : value.items()) {
    if (properties.contains(item.key())) {
      if (!accepts(properties[item.key()], item.value(), below(at, item.key())))
        return false;
    } else if (schema.contains("additionalProperties") &&
               schema["additionalProperties"] == false) {
      return fail(at, "has " + item.key() + ", which the schema does not know");
    }
  }
  return true;
}

bool check::accepts_array(const json& schema, const json& value, const std::string& at) const {
  if (!value.is_array())
    return true;
  if (schema.contains("minItems") && value.size() < schema["minItems"].get<std::size_t>())
    return fail(at, "has fewer than " + schema["minItems"].dump() + " items");
  if (schema.contains("items"))
    for (std::size_t i = 0; i < value.size(); ++i)
      if (!accepts(schema["items"], value[i], below(at, std::to_string(i))))
        return false;
  if (schema.contains("contains")) {
    bool found = false;
    for (const json& item : value)
      found = found || quietly(schema["contains"], item, at);
    if (!found)
      return fail(at, "holds no item the schema asks for");
  }
  return true;
}

bool check::accepts_scalar(const json& schema, const json& value, const std::string& at) const {
  if (schema.contains("const") && value != schema["const"])
    return fail(at, "is " + shown(value) + ", not " + shown(schema["const"]));
  if (schema.contains("enum")) {
    bool listed = false;
    for (const json& option : schema["enum"])
      listed = listed || value == option;
    if (!listed)
      return fail(at, "is " + shown(value) + ", none of " + shown(schema["enum"]));
  }
  if (schema.contains("minimum") && value.is_number() &&
      value.get<double>() < schema["minimum"].get<double>())
    return fail(at, "is " + shown(value) + ", below " + shown(schema["minimum"]));
  if (value.is_string()) {
    const std::string text = value.get<std::string>();
    if (schema.contains("minLength") && text.size() < schema["minLength"].get<std::size_t>())
      return fail(at, "is shorter than " + shown(schema["minLength"]) + " characters");
    if (schema.contains("pattern") &&
        !std::regex_search(text, std::regex(schema["pattern"].get<std::string>())))
      return fail(at, "is " + shown(value) + ", which does not match " + shown(schema["pattern"]));
  }
  return true;
}

bool check::accepts_combined(const json& schema, const json& value, const std::string& at) const {
  if (schema.contains("allOf"))
    for (const json& part : schema["allOf"])
      if (!accepts(part, value, at))
        return false;
  if (schema.contains("anyOf")) {
    bool any = false;
    for (const json& part : schema["anyOf"])
      any = any || quietly(part, value, at);
    if (!any)
      return fail(at, "matches none of the schema's choices");
  }
  if (schema.contains("not") && quietly(schema["not"], value, at))
    return fail(at, "holds what the schema rules out");
  if (schema.contains("if")) {
    const char* branch = quietly(schema["if"], value, at) ? "then" : "else";
    if (schema.contains(branch) && !accepts(schema[branch], value, at))
      return false;
  }
  return true;
}

bool check::accepts(const json& schema, const json& value, const std::string& at) const {
  if (schema.is_boolean())
    return schema.get<bool>() || fail(at, "is not allowed");
  return accepts_type(schema, value, at) && accepts_scalar(schema, value, at) &&
         accepts_object(schema, value, at) && accepts_array(schema, value, at) &&
         accepts_combined(schema, value, at);
}

}  // namespace

bool schema_accepts(const json& schema, const json& document, std::string* why) {
  return check{why}.accepts(schema, document, "");
}
