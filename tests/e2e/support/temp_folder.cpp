/*
 * Makes a uniquely named folder and deletes it again in the destructor.
 */
#include "temp_folder.h"

#include <glib.h>

#include <stdexcept>
#include <string>
#include <system_error>

namespace vibrel::e2e {

TempFolder::TempFolder(std::string_view prefix) {
  std::string pattern = std::string(prefix) + "-XXXXXX";
  g_autoptr(GError) error = nullptr;
  g_autofree gchar* made = g_dir_make_tmp(pattern.c_str(), &error);
  if (!made) throw std::runtime_error(std::string("no temporary folder: ") + error->message);
  path_ = made;
}

TempFolder::~TempFolder() {
  // Takes up file system errors that would otherwise be thrown, which would end the program from a
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace vibrel::e2e
