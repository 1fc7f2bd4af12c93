#ifndef NSPR_LARGEFILE_CHECK_JSON_SCHEMA_H
#define NSPR_LARGEFILE_CHECK_JSON_SCHEMA_H

#include <nlohmann/json.hpp>
#include <string>

// Whether a JSON Schema takes a document. It knows the keywords the report's
// schema uses (type, const, enum, required, properties, additionalProperties,
// items, minimum, minLength, minItems, pattern, allOf, anyOf, not, contains,
// if, then, else) and ignores the rest, as it does annotations. Where the
// schema refuses it, *why says where and what: "at checks/3: has no result".
bool schema_accepts(const nlohmann::json& schema, const nlohmann::json& document,
                    std::string* why);

#endif
