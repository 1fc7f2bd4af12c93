// The matrix's reading of reports: the validator held to the
// JSON-Schema-Test-Suite, its refusals of what it does not implement, the
// search of patterns, and the strict reading of JSON text.

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "json_schema.h"
#include "json_text.h"
#include "report_schema.h"
#include "schema_pattern.h"

using nlohmann::json;

namespace {

const std::string suite_dir = "/usr/share/json-schema-test-suite/tests/draft7/";

// The suite's files of the keywords the validator implements, in their
// draft 7 form, which 2020-12 kept. A group whose schema uses more (the
// array form of items, maximum, patternProperties) is skipped, and said;
// any other refusal of a group's schema fails. (optional/ecmascript-regex
// is left out: its one group asks for format as an assertion, which
// 2020-12 makes an annotation.)
const char* const suite_files[] = {
    "additionalProperties.json", "allOf.json",      "anyOf.json",      "boolean_schema.json",
    "const.json",                "contains.json",   "enum.json",       "if-then-else.json",
    "items.json",                "minimum.json",    "minItems.json",   "minLength.json",
    "not.json",                  "pattern.json",    "properties.json", "required.json",
    "type.json",                 "optional/bignum.json",
    "optional/zeroTerminatedFloats.json"};

// The false keeps parse from throwing: bad text gives a discarded value. A file that cannot be
// opened reads as empty text and ends the same way, so the caller's is_array check catches both.
json read_file(const std::string& path) {
  std::ifstream in(path);
  return json::parse(std::string(std::istreambuf_iterator<char>(in), {}), nullptr, false);
}

TEST(JsonSchema, PassesTheJsonSchemaTestSuite) {
  for (const char* file : suite_files) {
    const json groups = read_file(suite_dir + file);
    ASSERT_TRUE(groups.is_array()) << suite_dir << file << ": is json-schema-test-suite installed?";
    // Counts the groups whose tests were run, so that a file skipped whole fails below instead of
    // passing with nothing checked.
    std::size_t run = 0;
    for (const json& group : groups) {
      const std::string name = group["description"];
      const std::string refusal = schema_refusal(group["schema"]);
      if (!refusal.empty()) {
        EXPECT_NE(refusal.find("which this validator does not implement"), std::string::npos)
            << file << ", " << name << ": " << refusal;
        std::cout << "skipped " << file << ", " << name << ": " << refusal << "\n";
        continue;
      }
      for (const json& test : group["tests"]) {
        std::string unused;
        // Compared both ways: accepting an invalid value fails as much as refusing a valid one.
        // The reason is not looked at, since the suite gives only the verdict.
        EXPECT_EQ(schema_accepts(group["schema"], test["data"], &unused), test["valid"].get<bool>())
            << file << ", " << name << ", " << test["description"].get<std::string>();
      }
      ++run;
    }
    EXPECT_GT(run, 0u) << file << ": every group was skipped";
  }
}

// The schema built into the matrix: all of it applied, none refused.
TEST(JsonSchema, TakesTheReportsSchemaWhole) {
  const json schema = json::parse(report_schema_text, nullptr, false);
  ASSERT_FALSE(schema.is_discarded());
  EXPECT_EQ(schema_refusal(schema), "");
}

// The refusal is compared whole. Below the root it opens with the place, as in "at properties/a:
// "; at the root there is no such prefix.
struct refused_schema {
  const char* schema;
  const char* refusal;
};

// The j delimiter is needed because some schemas hold )" themselves, as "(?=a)" does, which would
// end a plain raw string. In the raw text \\b reaches the pattern as \b; a single backslash there
// would be JSON's backspace. The refusal quotes the pattern escaped as JSON again, so its ordinary
// literal needs four backslashes for the two in the message.
const refused_schema refused_schemas[] = {
    {R"j({"maximum": 3})j", "uses maximum, which this validator does not implement"},
    {R"j({"properties": {"a": {"$ref": "#"}}})j",
     "at properties/a: uses $ref, which this validator does not implement"},
    {R"j({"items": [{"type": "string"}]})j",
     "uses the array form of items, which this validator does not implement"},
    {R"j({"anyOf": [true, {"oneOf": [true]}]})j",
     "at anyOf/1: uses oneOf, which this validator does not implement"},
    {R"j({"not": {"patternProperties": {}}})j",
     "at not: uses patternProperties, which this validator does not implement"},
    {R"j({"pattern": "(?=a)"})j",
     "has the pattern \"(?=a)\", which uses a look-around, which this validator does not "
     "implement"},
    {R"j({"pattern": "(a)\\1"})j",
     "has the pattern \"(a)\\\\1\", which uses a back-reference, which this validator does not "
     "implement"},
    {R"j({"pattern": "\\bword"})j",
     "has the pattern \"\\\\bword\", which uses a word boundary, which this validator does not "
     "implement"},
    {R"j({"pattern": "\\p{L}"})j",
     "has the pattern \"\\\\p{L}\", which uses a Unicode property, which this validator does "
     "not implement"},
    {R"j({"pattern": "a{3,1}"})j", "has the pattern \"a{3,1}\", which has a quantifier {n,m} with "
                                 "m below n"},
    {R"j({"pattern": "(a"})j", "has the pattern \"(a\", which has an unclosed ("},
    {R"j({"pattern": "*a"})j",
     "has the pattern \"*a\", which has a quantifier with nothing to repeat"},
    {R"j({"type": "text"})j", "has a type this validator does not know: \"text\""},
    {R"j({"minLength": -1})j", "has minLength that is no count"},
    {R"j({"required": "name"})j", "has required that is no list of names"},
    {R"j({"allOf": []})j", "has allOf that is no list of schemas"},
    {R"j({"properties": {"a": 3}})j", "at properties/a: is no schema: neither an object nor a boolean"},
};

TEST(JsonSchema, RefusesWhatItDoesNotImplement) {
  for (const refused_schema& c : refused_schemas)
    EXPECT_EQ(schema_refusal(json::parse(c.schema)), c.refusal) << c.schema;
  // One schema holds the whole list, and type as a list of names must be taken beside the
  // annotations.
  EXPECT_EQ(schema_refusal(json::parse(
                R"j({"$schema": "x", "$id": "y", "$comment": "", "title": "", "description": "",
                    "default": 1, "examples": [], "format": "date", "type": ["string", "null"]})j")),
            "")
      << "annotations are taken";
}

// Where a schema refuses a value, the line names the place and both types.
TEST(JsonSchema, SaysWhereAndWhat) {
  // additionalProperties applies to names that properties does not list, so name is held to string
  // and extra to integer.
  const json schema = json::parse(R"j({"properties": {"checks": {"items": {
      "required": ["name"], "properties": {"name": {"type": "string"}},
      "additionalProperties": {"type": "integer"}}}}})j");
  // In the first case item 0 passes and item 1 fails, so the place must carry the real index,
  // checks/1/name. A missing name is reported at the item itself, checks/0.
  const std::pair<const char*, const char*> cases[] = {
      {R"j({"checks": [{"name": "a"}, {"name": 5}]})j", "at checks/1/name: is an integer, not a string"},
      {R"j({"checks": [{"name": "a", "extra": "b"}]})j", "at checks/0/extra: is a string, not an integer"},
      {R"j({"checks": [{}]})j", "at checks/0: has no name"},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_FALSE(schema_accepts(schema, json::parse(c.first), &why)) << c.first;
    EXPECT_EQ(why, c.second);
  }
}

// The match may lie anywhere in the text unless the pattern is anchored: a+ is found in xxaayy.
struct pattern_case {
  const char* pattern;
  std::string text;
  bool found;
};

// $ matches only at the very end, so "passed\n" is not found, and a dot takes no newline. A brace
// that opens no quantifier stands for itself, as in x{. The empty group under * must not loop for
// ever. One literal is split before A because \xa9A would be read as a single hex escape. In
// (a|aa)*b the letters can be divided in exponentially many ways, and with no b to find, a
// backtracking search would try them all.
const pattern_case pattern_cases[] = {
    {"^(passed|failed 1 check|failed [1-9][0-9]* checks|not judged)$", "failed 12 checks", true},
    {"^(passed|failed 1 check|failed [1-9][0-9]* checks|not judged)$", "failed 01 checks", false},
    {"^(passed|failed 1 check|failed [1-9][0-9]* checks|not judged)$", "passed\n", false},
    {"^failed ", "failed 3 checks", true},
    {"^failed ", "not failed ", false},
    {"a+", "xxaayy", true},
    {"^a{2,3}$", "aaaa", false},
    {"^a{2,3}$", "aaa", true},
    {"^a{2,}?$", "aaaaa", true},
    {"^[^0-9\\s]+$", "abc", true},
    {"^[^0-9\\s]+$", "ab c", false},
    {"^\\d\\w\\s\\D\\W\\S$", "1a b-c", true},
    {"^[a-c\\-x]+$", "a-x", true},
    {"^.$", "\xc3\xa9", true},  // one code point, two bytes
    {"^.$", "\n", false},
    {"^(?:ab|cd)*e$", "abcdabe", true},
    {"^\\u00e9\\x41\\.$", "\xc3\xa9" "A.", true},
    {"x{", "x{", true},
    {"^$", "", true},
    {"()*", "", true},
    // Long texts: no backtracking, no recursion on the text.
    {"^(passed|failed 1 check|failed [1-9][0-9]* checks|not judged)$",
     "failed 1" + std::string(16 << 20, '0') + " checks", true},
    {"(a|aa)*b", std::string(1 << 20, 'a'), false},
};

TEST(SchemaPattern, FindsAsEcmaScriptDoes) {
  for (const pattern_case& c : pattern_cases) {
    compiled_pattern p;
    std::string why;
    ASSERT_TRUE(compile_pattern(c.pattern, &p, &why)) << c.pattern << ": " << why;
    // Only the first 40 bytes are printed, since two of the texts run to a megabyte or more.
    EXPECT_EQ(pattern_found(p, c.text), c.found) << c.pattern << " in " << c.text.substr(0, 40);
  }
}

struct text_case {
  const char* name;
  std::string text;
  const char* refusal;  // "" where it is read
};

// Byte 7 counts from 0: {"a": " takes bytes 0 to 6. 1e400 is past the largest double, about
// 1.8e308. Equal values do not excuse a key given twice, as duplicate_top shows, and at the top
// level no place is added. 300 open brackets pass the limit of 256, and the place is cut after
// eight steps.
const text_case text_cases[] = {
    {"object", R"j({"a": [1, {"b": null}]})j", ""},
    {"cut", R"j({"a": [1, )j", "is not JSON, or is cut short"},
    {"nan", R"j({"a": NaN})j", "holds NaN or Infinity, which JSON has no number for, at a"},
    {"infinity", R"j({"a": [-Infinity]})j",
     "holds NaN or Infinity, which JSON has no number for, at a/0"},
    {"overflow", R"j({"a": {"b": 1e400}})j", "holds a number that no double can hold, at a/b"},
    {"bad_utf8", "{\"a\": \"\xff\"}", "is not valid UTF-8 at byte 7"},
    {"duplicate", R"j({"a": [{"k": 1, "k": 2}]})j", "has the key \"k\" twice, at a/0"},
    {"duplicate_top", R"j({"k": 1, "k": 1})j", "has the key \"k\" twice"},
    {"deep", std::string(300, '[') + std::string(300, ']'),
     "nests values more than 256 deep, at 0/0/0/0/0/0/0/0/..."},
};

TEST(JsonText, RefusesWhatAStrictReaderWould) {
  for (const text_case& c : text_cases) {
    json document;
    std::string why;
    const bool read = read_json(c.text, &document, &why);
    // An empty refusal means the text must be read. What why holds after a success is not
    // compared.
    EXPECT_EQ(read, std::string(c.refusal).empty()) << c.name;
    EXPECT_EQ(read ? "" : why, c.refusal) << c.name;
  }
  json big;
  std::string why;
  // The number has 29 digits, while the largest unsigned 64-bit value has 20, so the reader must
  // not refuse it for its size.
  EXPECT_TRUE(read_json("12345678901234567890123456789", &big, &why)) << why;
  std::string unused;
  EXPECT_TRUE(schema_accepts(json::parse(R"j({"type": "integer"})j"), big, &unused))
      << "an integer past 64 bits is an integer";
}

}  // namespace
