/*
 * Works in two passes: one walks a schema alone and words the first thing the validator cannot
 * honour, the other walks schema and document together. The second pass reads keyword values
 * without testing their types (a string from "pattern", an array from "required"), so it relies on
 * the first having returned "" for that schema. Both recurse through nested schemas and carry a
 * path along, which goes in front of the message. The first failure ends the walk, and nothing but
 * constant tables outlives a call.
 */
#include "json_schema.h"

#include <cmath>
#include <cstdint>
#include <set>

#include "schema_pattern.h"

using nlohmann::json;

namespace {

// Taken with whatever value they have and not looked at again: a "format" constrains nothing here.
const std::set<std::string> annotations = {"$schema", "$id", "$comment", "title", "description",
                                           "default", "examples", "format"};
// A name added here needs its branch in has_type too, which answers false for a name it does not
// know.
const std::set<std::string> type_names = {"null", "boolean", "object", "array",
                                          "number", "integer", "string"};
// Keywords whose value is one schema.
const std::set<std::string> one_schema = {"additionalProperties", "items", "not", "contains",
                                          "if", "then", "else"};

// An empty path is the root and gets no prefix; "checks/3" gives "at checks/3: ".
std::string place(const std::string& at) { return at.empty() ? "" : "at " + at + ": "; }

// The root's children get no leading slash: "checks" below "" is "checks", and "3" below that is
// "checks/3". A slash within a key is not escaped, so the path is for reading, not for looking
// values up.
std::string below(const std::string& at, const std::string& key) {
  return at.empty() ? key : at + "/" + key;
}

// A schema may write a count as a float: 2.0 passes, being its own floor, while 2.5 and -1 do not.
bool non_negative_integer(const json& value) {
  return value.is_number_unsigned() ||
         (value.is_number_integer() && value.get<std::int64_t>() >= 0) ||
         (value.is_number_float() && value.get<double>() >= 0 &&
          std::floor(value.get<double>()) == value.get<double>());
}

// Declared ahead because it and keyword_refusal call each other, one round for each level of
// nesting.
std::string refusal_at(const json& schema, const std::string& at);

// What is wrong with one keyword's value; "" where it is sound.
std::string keyword_refusal(const std::string& key, const json& value, const std::string& at) {
  const std::string here = below(at, key);
  if (one_schema.count(key)) {
    // Without this test the array would still be refused, but as no schema at all rather than as a
    // form that is not implemented.
    if (key == "items" && value.is_array())
      return place(at) + "uses the array form of items, which this validator does not implement";
    return refusal_at(value, here);
  }
  if (key == "properties") {
    if (!value.is_object())
      return place(at) + "has properties that are no object";
    // The keys here are names of the document's members, not keywords, so a property called
    // "maximum" is fine; only its value is checked as a schema.
    for (const auto& item : value.items()) {
      const std::string refusal = refusal_at(item.value(), below(here, item.key()));
      if (!refusal.empty())
        return refusal;
    }
    return "";
  }
  if (key == "allOf" || key == "anyOf") {
    if (!value.is_array() || value.empty())
      return place(at) + "has " + key + " that is no list of schemas";
    for (std::size_t i = 0; i < value.size(); ++i) {
      const std::string refusal = refusal_at(value[i], below(here, std::to_string(i)));
      if (!refusal.empty())
        return refusal;
    }
    return "";
  }
  if (key == "type") {
    // A single name is wrapped in an array, so that one loop serves both "string" and ["string",
    // "null"].
    const json types = value.is_array() ? value : json::array({value});
    for (const json& t : types)
      if (!t.is_string() || !type_names.count(t.get<std::string>()))
        return place(at) + "has a type this validator does not know: " + t.dump();
    return "";
  }
  if (key == "required") {
    bool names = value.is_array();
    // names is also the loop's condition: a value that is no array never enters the loop, and the
    // first entry that is no string ends it.
    for (std::size_t i = 0; names && i < value.size(); ++i)
      names = value[i].is_string();
    return names ? "" : place(at) + "has required that is no list of names";
  }
  if (key == "minLength" || key == "minItems")
    return non_negative_integer(value) ? "" : place(at) + "has " + key + " that is no count";
  if (key == "minimum")
    return value.is_number() ? "" : place(at) + "has a minimum that is no number";
  if (key == "enum")
    return value.is_array() ? "" : place(at) + "has an enum that is no list";
  if (key == "const")
    return "";
  if (key == "pattern") {
    // Compiled only to learn whether it can be; the result is dropped, and accepts_scalar compiles
    // the pattern again.
    compiled_pattern pattern;
    std::string why;
    if (!value.is_string())
      return place(at) + "has a pattern that is no string";
    if (!compile_pattern(value.get<std::string>(), &pattern, &why))
      return place(at) + "has the pattern " + value.dump() + ", which " + why;
    return "";
  }
  // A keyword that no branch above took ends here, so a misspelt or unsupported constraint is
  // refused instead of passing unnoticed.
  return place(at) + "uses " + key + ", which this validator does not implement";
}

std::string refusal_at(const json& schema, const std::string& at) {
  if (schema.is_boolean())
    return "";
  if (!schema.is_object())
    return place(at) + "is no schema: neither an object nor a boolean";
  // The library keeps an object's members sorted by key, so of several faults the one reported is
  // the first by keyword, not by place in the text.
  for (const auto& item : schema.items()) {
    if (annotations.count(item.key()))
      continue;
    const std::string refusal = keyword_refusal(item.key(), item.value(), at);
    if (!refusal.empty())
      return refusal;
  }
  return "";
}

// JSON Schema's integer is any number without a fractional part, 1.0 and
// numbers past 64 bits among them.
bool has_type(const json& value, const std::string& type) {
  // 1.0 is an integer and 1.5 is not; isfinite is needed because infinity equals its own floor.
  if (type == "integer")
    return value.is_number_integer() ||
           (value.is_number_float() && std::isfinite(value.get<double>()) &&
            std::floor(value.get<double>()) == value.get<double>());
  return (type == "null" && value.is_null()) || (type == "boolean" && value.is_boolean()) ||
         (type == "number" && value.is_number()) || (type == "string" && value.is_string()) ||
         (type == "array" && value.is_array()) || (type == "object" && value.is_object());
}

// Integers are named first because the library's type_name() says "number" for them as it does for
// floats.
std::string type_of(const json& value) {
  if (value.is_number_integer())
    return "an integer";
  if (value.is_null())
    return "null";
  const std::string name = value.type_name();
  return (name == "array" || name == "object" ? "an " : "a ") + name;
}

// The counterpart of type_of for a name from the schema, so that a message reads "is a string, not
// an integer or null".
std::string type_named(const std::string& type) {
  if (type == "null")
    return type;
  return (type == "integer" || type == "array" || type == "object" ? "an " : "a ") + type;
}

// JSON text for a message, kept short.
std::string shown(const json& value) {
  const std::string text = value.dump();
  // Sizes are in bytes: a text of 41 or more becomes its first 37 and three dots, 40 in all.
  return text.size() <= 40 ? text : text.substr(0, 37) + "...";
}

// a < b for two numbers, exactly where both are integers.
bool less_than(const json& a, const json& b) {
  // With a float on either side both are compared as doubles, which may round an integer past
  // 2^53.
  if (!a.is_number_integer() || !b.is_number_integer())
    return a.get<double>() < b.get<double>();
  // The library holds an integer as signed or unsigned, and is_number_integer is true of both.
  // Signs are settled first, since -1 read as unsigned would be the largest value there is. Two
  // negatives then compare as signed and two others as unsigned, so 2^63 is rightly above 5.
  const bool a_negative = !a.is_number_unsigned() && a.get<std::int64_t>() < 0;
  const bool b_negative = !b.is_number_unsigned() && b.get<std::int64_t>() < 0;
  if (a_negative != b_negative)
    return a_negative;
  if (a_negative)
    return a.get<std::int64_t>() < b.get<std::int64_t>();
  return a.get<std::uint64_t>() < b.get<std::uint64_t>();
}

// The characters of UTF-8 text: its code points.
std::size_t characters(const std::string& text) {
  std::size_t count = 0;
  // Counts the bytes that are not continuation bytes (10xxxxxx): "é" is C3 A9 and counts once, for
  // C3.
  for (const char c : text)
    count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

// One walk over a document. It holds only where the message goes, so a const walk can start
// another with a different target.
struct check {
  std::string* why;  // null while a branch is only tried

  // Returns false in either case, so that a caller can write its message and its answer in one
  // return.
  bool fail(const std::string& at, const std::string& what) const {
    if (why)
      *why = place(at) + what;
    return false;
  }
  // A failure in here leaves the outer message alone: a branch that does not match is no fault of
  // the document yet.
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

// Must run on a schema that passed keyword_refusal: each entry is read as a string without a test.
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
    names += (names.empty() ? "" : " or ") + type_named(t.get<std::string>());
  return fail(at, "is " + type_of(value) + ", not " + names);
}

// These keywords bind objects only: a string passes a schema with "required" unless "type" rules
// it out.
bool check::accepts_object(const json& schema, const json& value, const std::string& at) const {
  if (!value.is_object())
    return true;
  if (schema.contains("required"))
    for (const json& key : schema["required"])
      if (!value.contains(key.get<std::string>()))
        return fail(at, "has no " + key.get<std::string>());
  // Static because properties is a reference and needs something to refer to where the schema
  // names none. The const operator[] may not be asked for a missing key, hence contains before the
  // lookups.
  static const json none = json::object();
  const json& properties = schema.contains("properties") ? schema["properties"] : none;
  for (const auto& item : value.items()) {
    const std::string here = below(at, item.key());
    if (properties.contains(item.key())) {
      if (!accepts(properties[item.key()], item.value(), here))
        return false;
    } else if (schema.contains("additionalProperties")) {
      // Concerns only the keys that "properties" does not name; without this keyword they pass.
      // The value false is handled here so that the message names the key, where accepts would say
      // only "is not allowed".
      const json& additional = schema["additionalProperties"];
      if (additional == false)
        return fail(at, "has " + item.key() + ", which the schema does not know");
      if (!accepts(additional, item.value(), here))
        return false;
    }
  }
  return true;
}

bool check::accepts_array(const json& schema, const json& value, const std::string& at) const {
  if (!value.is_array())
    return true;
  // Compared as doubles because the schema may write the count as 2.0.
  if (schema.contains("minItems") &&
      static_cast<double>(value.size()) < schema["minItems"].get<double>())
    return fail(at, "has fewer than " + schema["minItems"].dump() + " items");
  if (schema.contains("items"))
    for (std::size_t i = 0; i < value.size(); ++i)
      if (!accepts(schema["items"], value[i], below(at, std::to_string(i))))
        return false;
  if (schema.contains("contains")) {
    bool found = false;
    // Once an item fits, the rest are not tried. An empty array holds no such item and so fails.
    for (const json& item : value)
      found = found || quietly(schema["contains"], item, at);
    if (!found)
      return fail(at, "holds no item the schema asks for");
  }
  return true;
}

bool check::accepts_scalar(const json& schema, const json& value, const std::string& at) const {
  // The library compares numbers by value across their kinds, so 1 equals 1.0 here and in the enum
  // below.
  if (schema.contains("const") && value != schema["const"])
    return fail(at, "is " + shown(value) + ", not " + shown(schema["const"]));
  if (schema.contains("enum")) {
    bool listed = false;
    for (const json& option : schema["enum"])
      listed = listed || value == option;
    if (!listed)
      return fail(at, "is " + shown(value) + ", none of " + shown(schema["enum"]));
  }
  // A value equal to the minimum passes, and one that is no number is not concerned.
  if (schema.contains("minimum") && value.is_number() && less_than(value, schema["minimum"]))
    return fail(at, "is " + shown(value) + ", below " + shown(schema["minimum"]));
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    if (schema.contains("minLength") &&
        static_cast<double>(characters(text)) < schema["minLength"].get<double>())
      return fail(at, "is shorter than " + shown(schema["minLength"]) + " characters");
    if (schema.contains("pattern")) {
      compiled_pattern pattern;
      std::string unused;
      // A pattern that does not compile counts as no match; its reason is dropped, since
      // schema_refusal reports it beforehand.
      if (!compile_pattern(schema["pattern"].get<std::string>(), &pattern, &unused) ||
          !pattern_found(pattern, text))
        return fail(at, "is " + shown(value) + ", which does not match " +
                            shown(schema["pattern"]));
    }
  }
  return true;
}

bool check::accepts_combined(const json& schema, const json& value, const std::string& at) const {
  // The parts of allOf report for themselves, so the message names the exact fault. Those of anyOf
  // are tried quietly, as no single one is to blame, and share one general message.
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
    // The condition is only tried, but the branch it picks reports its own failure. A missing
    // branch accepts the value.
    const char* branch = quietly(schema["if"], value, at) ? "then" : "else";
    if (schema.contains(branch) && !accepts(schema[branch], value, at))
      return false;
  }
  return true;
}

bool check::accepts(const json& schema, const json& value, const std::string& at) const {
  if (schema.is_boolean())
    return schema.get<bool>() || fail(at, "is not allowed");
  // The type comes first, so a value of the wrong kind is told as that and not by some later
  // keyword; && stops at the first failure, which keeps its message from being overwritten.
  return accepts_type(schema, value, at) && accepts_scalar(schema, value, at) &&
         accepts_object(schema, value, at) && accepts_array(schema, value, at) &&
         accepts_combined(schema, value, at);
}

}  // namespace

std::string schema_refusal(const json& schema) { return refusal_at(schema, ""); }

bool schema_accepts(const json& schema, const json& document, std::string* why) {
  // *why is written only when the answer is false; on success it keeps what it held.
  return check{why}.accepts(schema, document, "");
}
