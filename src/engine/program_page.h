#pragma once
// A page of the program, shown in the web view in place of a page that could
// not be shown. It runs no script of its own and loads nothing: its one
// button is a plain link to the address it stands in for, so a page can do
// nothing through it that it could not do with a link of its own, and what
// the button starts is an ordinary navigation, held to the allow-list.

#include <string>
#include <vector>

namespace vibrel {

struct ProgramPage {
  std::string heading;  // also the document's title
  std::vector<std::string> paragraphs;
  std::string address;  // shown under the text, and where the button leads
  std::string button;
};

// The page as a document. Every text is escaped; the button is left out when
// the address is not one a link may lead to (http, https, the local scheme).
std::string program_page_html(const ProgramPage& page);

}  // namespace vibrel
