#ifndef NSPR_LARGEFILE_CHECK_JSON_SCHEMA_H
#define NSPR_LARGEFILE_CHECK_JSON_SCHEMA_H

#include <nlohmann/json.hpp>
#include <string>

// JSON Schema (2020-12), as far as the report's schema uses it, and nothing
// silently less: the keywords type, const, enum, required, properties,
// additionalProperties, items (one schema for every item), minimum,
// minLength, minItems, pattern (schema_pattern.h), allOf, anyOf, not,
// contains, if, then and else, and boolean schemas; $schema, $id, $comment,
// title, description, default, examples and format as annotations.

// "" where the validator implements every keyword and form the schema uses;
// else where in the schema and what it does not: "at properties/size: uses
// maximum, which this validator does not implement". A schema it refuses
// must be refused whole, never applied in part.
std::string schema_refusal(const nlohmann::json& schema);

// Whether a schema that schema_refusal takes takes the document. Where it
// does not, *why says where and what: "at checks/3: has no result".
bool schema_accepts(const nlohmann::json& schema, const nlohmann::json& document,
                    std::string* why);

#endif
