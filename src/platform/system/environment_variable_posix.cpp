/*
 * Copies the value into a null-terminated string for setenv, whose final 1 replaces an existing
 * value.
 */
#include "platform/system/environment_variable.h"

#include <cstdlib>
#include <string>

namespace vibrel::platform {

void set_environment_variable(const char* name, std::string_view value) {
  ::setenv(name, std::string(value).c_str(), 1);
}

}  // namespace vibrel::platform
