#ifndef NSPR_LARGEFILE_CHECK_REPORT_SCHEMA_H
#define NSPR_LARGEFILE_CHECK_REPORT_SCHEMA_H

// doc/report.schema.json, built in (report_schema.cpp.in).
extern const char report_schema_text[];

#endif
