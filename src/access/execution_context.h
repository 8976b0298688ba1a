#pragma once
// Where a calling page comes from, as far as permissions are concerned: the
// application's own local pages, or anything else (remote).

namespace vibrel {

enum class ExecutionContext { Local, Remote };

}  // namespace vibrel
