#pragma once
// Sets a variable of this process's environment, which the processes it starts
// inherit. The value is UTF-8.

#include <string_view>

namespace vibrel::platform {

void set_environment_variable(const char* name, std::string_view value);

}  // namespace vibrel::platform
