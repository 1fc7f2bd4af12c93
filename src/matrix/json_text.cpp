#include "json_text.h"

#include <cstring>
#include <vector>

using nlohmann::json;

namespace {

// Far deeper than a report, and shallow enough that nothing that walks a
// document (its comparison, its text in a message) can run out of stack.
const std::size_t deepest = 256;

// ", at platform/kernel", its first steps only where it is long.
std::string place(const std::vector<std::string>& path) {
  const std::size_t shown = 8;
  std::string at;
  for (std::size_t i = 0; i < path.size() && i < shown; ++i)
    at += (at.empty() ? "" : "/") + path[i];
  if (path.size() > shown)
    at += "/...";
  return at.empty() ? "" : ", at " + at;
}

// Builds the document as the parser reads it, refusing what the parser
// would take quietly or words vaguely.
struct strict_reader : nlohmann::json_sax<json> {
  const std::string& text;
  json root;
  std::vector<json*> open;  // the arrays and objects being read, innermost last
  std::vector<std::string> keys;  // each open object's key being read
  std::string why;

  explicit strict_reader(const std::string& t) : text(t) {}

  // Where the first count open containers lead: to the value being read in
  // the innermost, or to the open container inside each other one.
  std::vector<std::string> path(std::size_t count) const {
    std::vector<std::string> parts;
    std::size_t key = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const json& container = *open[i];
      const bool child_open = i + 1 < open.size();
      parts.push_back(container.is_object() ? keys[key++]
                                            : std::to_string(container.size() - child_open));
    }
    return parts;
  }

  json* put(json value) {
    if (open.empty()) {
      root = std::move(value);
      return &root;
    }
    json& container = *open.back();
    if (container.is_object())
      return &(container[keys.back()] = std::move(value));
    container.push_back(std::move(value));
    return &container.back();
  }
  bool value(json v) {
    put(std::move(v));
    return true;
  }
  bool start(json empty) {
    if (open.size() >= deepest) {
      why = "nests values more than " + std::to_string(deepest) + " deep" + place(path(open.size()));
      return false;
    }
    json* container = put(std::move(empty));
    open.push_back(container);
    if (container->is_object())
      keys.emplace_back();
    return true;
  }
  bool end() {
    if (open.back()->is_object())
      keys.pop_back();
    open.pop_back();
    return true;
  }

  bool null() override { return value(nullptr); }
  bool boolean(bool v) override { return value(v); }
  bool number_integer(number_integer_t v) override { return value(v); }
  bool number_unsigned(number_unsigned_t v) override { return value(v); }
  bool number_float(number_float_t v, const string_t&) override { return value(v); }
  bool string(string_t& v) override { return value(std::move(v)); }
  bool binary(binary_t& v) override { return value(json::binary(std::move(v))); }
  bool start_object(std::size_t) override { return start(json::object()); }
  bool end_object() override { return end(); }
  bool start_array(std::size_t) override { return start(json::array()); }
  bool end_array() override { return end(); }
  bool key(string_t& k) override {
    if (open.back()->contains(k)) {
      why = "has the key " + json(k).dump() + " twice" + place(path(open.size() - 1));
      return false;
    }
    keys.back() = k;
    return true;
  }
  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception& error) override {
    const std::size_t at = position > 0 ? position - 1 : 0;
    const std::string rest = text.substr(at, 9);
    if (error.id == 406)
      why = "holds a number that no double can hold" + place(path(open.size()));
    else if (std::strstr(error.what(), "UTF-8"))
      why = "is not valid UTF-8 at byte " + std::to_string(at);
    else if (rest.rfind("NaN", 0) == 0 || rest.rfind("Infinity", 0) == 0 ||
             rest.rfind("-Infinity", 0) == 0 || rest.rfind("-NaN", 0) == 0)
      why = "holds NaN or Infinity, which JSON has no number for" + place(path(open.size()));
    else
      why = "is not JSON, or is cut short";
    return false;
  }
};

}  // namespace

bool read_json(const std::string& text, json* document, std::string* why) {
  strict_reader reader(text);
  if (!json::sax_parse(text, &reader) || !reader.why.empty()) {
    *why = reader.why.empty() ? "is not JSON, or is cut short" : reader.why;
    return false;
  }
  *document = std::move(reader.root);
  return true;
}
