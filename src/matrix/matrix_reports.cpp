/*
 * Turns the paths it is given into checked reports, stopping at the first failure with the reason
 * in *error. Directories are first widened into one flat list of files, then each file is read and
 * checked in that order, and last the reports that share a name are renamed. The renaming pairs
 * reports with files by index, so *reports must be empty at the start and each file must add
 * exactly one.
 */
#include "matrix_reports.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "json_schema.h"
#include "json_text.h"
#include "line_text.h"
#include "program.h"
#include "report_schema.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

const int known_format_version = 1;

// The schema built in, read once; its refusal where the validator cannot
// apply all of it, which then refuses every report.
const json& report_schema(std::string* refusal) {
  // With exceptions turned off, parse gives a discarded value for bad JSON, which the next line
  // tests. why is computed from schema, so it must come second.
  static const json schema = json::parse(report_schema_text, nullptr, false);
  static const std::string why = schema.is_discarded() ? "is no JSON" : schema_refusal(schema);
  *refusal = why;
  return schema;
}

// Why the document is no report this matrix can read; "" when it is one.
std::string refusal_of(const json& document) {
  const auto program = document.is_object() ? document.find("program") : document.end();
  // Each test guards the next: the name is looked up only in a program entry that exists and is an
  // object.
  const bool ours = program != document.end() && program->is_object() &&
                    program->contains("name") && (*program)["name"] == program_name;
  if (!ours)
    return std::string("is not a report of ") + program_name;
  // value throws on anything but an object, which the test above has ruled out. A missing version
  // becomes null, which is refused and shown as "null".
  const json version = document.value("format_version", json());
  if (version != known_format_version)
    return "has format_version " + version.dump() + ", which this matrix does not know: it reads " +
           std::to_string(known_format_version);
  std::string why;
  const json& schema = report_schema(&why);
  if (!why.empty())
    return "cannot be checked: the report's schema built into this matrix " + why;
  if (!schema_accepts(schema, document, &why))
    return "is refused by the report's schema, " + why;
  return "";
}

bool read_one(const fs::path& path, std::vector<read_report>* reports, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that could not be opened leaves the stream failed but not at its end, which is what
  // this catches; the text alone would look like an empty file.
  if (!in.good() && !in.eof()) {
    *error = path.string() + ": could not be read";
    return false;
  }
  read_report report{one_line(path.stem().string()), json()};
  std::string refusal;
  // The document is judged only if it could be read as JSON. Either step leaves its reason in
  // refusal for the message.
  if (!read_json(text, &report.document, &refusal) ||
      !(refusal = refusal_of(report.document)).empty()) {
    *error = path.string() + ": " + refusal;
    return false;
  }
  reports->push_back(std::move(report));
  return true;
}

// A directory's .json files, by name.
bool files_in(const fs::path& dir, std::vector<fs::path>* files, std::string* error) {
  std::error_code failed;
  std::vector<fs::path> found;
  // The error code forms are used so that a failure ends the loop rather than throws. An error can
  // also make the iterator equal to end, so only the test after the loop tells a full listing from
  // a broken one.
  for (fs::directory_iterator it(dir, failed), end; !failed && it != end; it.increment(failed))
    if (it->path().extension() == ".json" && it->is_regular_file(failed))
      found.push_back(it->path());
  if (failed) {
    *error = dir.string() + ": could not be listed: " + failed.message();
    return false;
  }
  if (found.empty()) {
    *error = dir.string() + ": holds no .json file";
    return false;
  }
  // Directories are listed in no set order; sorting makes the same directory give the same order
  // each time. The order of the paths given is kept.
  std::sort(found.begin(), found.end());
  files->insert(files->end(), found.begin(), found.end());
  return true;
}

// Reports of the same name from different directories go by their paths.
void name_apart(std::vector<read_report>* reports, const std::vector<fs::path>& files) {
  // The names are collected before any is changed, so with a/x.json and b/x.json both become
  // paths, not just the first. A file given twice still has one name for both reports.
  std::multiset<std::string> names;
  for (const read_report& r : *reports)
    names.insert(r.name);
  for (std::size_t i = 0; i < reports->size(); ++i)
    if (names.count((*reports)[i].name) > 1)
      (*reports)[i].name = one_line(files[i].string());
}

}  // namespace

bool read_reports(const std::vector<std::string>& paths, std::vector<read_report>* reports,
                  std::string* error) {
  std::vector<fs::path> files;
  for (const std::string& given : paths) {
    std::error_code failed;
    const fs::path path(given);
    if (fs::is_directory(path, failed)) {
      if (!files_in(path, &files, error))
        return false;
    } else if (fs::exists(path, failed)) {
      files.push_back(path);
    } else {
      *error = given + ": " + (failed ? failed.message() : "no such file or directory");
      return false;
    }
  }
  // On failure the reports read before it remain in *reports, so the caller must not use them
  // after false.
  for (const fs::path& file : files)
    if (!read_one(file, reports, error))
      return false;
  name_apart(reports, files);
  return true;
}
