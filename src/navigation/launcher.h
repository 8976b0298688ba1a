#pragma once
// The `launcher` facility: the page-callable commands that open things outside
// the window (open_link, open_file, show_in_folder) and the link-click script.
// Every command does its blocking work on a worker thread and answers from the
// main thread.

#include <optional>
#include <string>
#include <string_view>

#include "access/facility.h"
#include "platform/platform.h"

namespace vibrel {

class Launcher final : public Facility {
 public:
  explicit Launcher(platform::Platform& platform) : platform_(platform) {}

  std::string_view name() const override;
  std::string page_script() const override;
  bool handle(CommandCall call, CommandReply reply) override;

 private:
  void open_link(CommandCall call, CommandReply reply);
  void open_file(CommandCall call, CommandReply reply);
  void show_in_folder(CommandCall call, CommandReply reply);
  void open_in_background(std::string target, std::optional<std::string> program,
                          CommandReply reply);

  platform::Platform& platform_;
};

}  // namespace vibrel
