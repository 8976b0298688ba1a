#pragma once
// The documents that are the service's own or the program's: pages of the
// service's two hosts over https, and the program's local pages. They alone
// get the page scripts (and with them the bridge and the run's key), and only
// their calls reach the host.

#include <string>
#include <string_view>
#include <vector>

#include "url/url.h"

namespace vibrel {

bool is_own_document(const url::Url& url);
// The same for the engine's raw text; text that does not parse is no one's.
bool is_own_document(std::string_view uri);

// The same documents as the engine's address patterns ("scheme://host/*"),
// for engines that limit where a page script runs by such a list.
std::vector<std::string> own_document_patterns();

}  // namespace vibrel
