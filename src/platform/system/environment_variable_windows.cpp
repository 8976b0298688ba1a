/*
 * Converts the UTF-8 name and value to UTF-16, which the wide Windows call takes.
 */
#include "platform/system/environment_variable.h"

#include <windows.h>

#include "platform/system/utf16.h"

namespace vibrel::platform {

void set_environment_variable(const char* name, std::string_view value) {
  ::SetEnvironmentVariableW(utf8_to_utf16(name).c_str(), utf8_to_utf16(value).c_str());
}

}  // namespace vibrel::platform
