#ifndef NSPR_LARGEFILE_CHECK_TEMP_DIR_H
#define NSPR_LARGEFILE_CHECK_TEMP_DIR_H

#include <string>

// Finds the current user's temporary directory. On success *dir holds its path,
// ending in a path separator, and true is returned; false means there is no
// usable temporary directory and *dir is left unchanged.
bool user_temp_dir(std::string* dir);

#endif
