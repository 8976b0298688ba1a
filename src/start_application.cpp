/*
 * Takes the process from launch to exit. The configuration is built on a thread of its own and
 * moved into the application, whose claimed role then decides between running the event loop and
 * ending at once. Errors go to fatal_stop, except a profile already in use, which gets its own
 * message and exit status.
 */
#include "start_application.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "config/build_config_record.h"
#include "fatal_stop.h"
#include "navigation/launcher.h"
#include "platform/utf8_path.h"
#include "setup_main_window.h"
#include "shell/application.h"

namespace vibrel {
namespace {

// Written once by the start-up thread, read once by the main thread after the
// join; the join orders the two, so no lock is needed.
using ResultSlot = std::shared_ptr<std::optional<ConfigRecord>>;

ConfigRecord build_config_on_startup_thread(platform::Platform& platform) {
  auto slot = std::make_shared<std::optional<ConfigRecord>>();
  auto thread = platform.start_thread(kStartupThreadName, kStartupThreadStackSize,
                                      [slot, &platform, assets = embedded_asset_table()]() mutable {
                                        *slot = build_config_record(platform, std::move(assets));
                                      });
  if (!thread) fatal_stop(std::string(kUnableToCreateThread) + ": " + thread.error().description);
  (*thread)->join();
  // The slot holds a value only once the thread's body has run, so this dereference must stay
  // after the join.
  return std::move(**slot);
}

// _Exit runs no destructors or atexit handlers, so `app` in start_application is not destroyed on
// this path. It need not flush stdio either, hence the explicit flush first.
[[noreturn]] void end_process(int status) {
  std::fflush(nullptr);
  std::_Exit(status);
}

}  // namespace

void start_application(platform::Platform& platform) {
  Application app(platform);
  app.add_facility(std::make_shared<Launcher>(platform));
  app.set_setup(setup_main_window);
  app.on_window_requested(bring_main_window_forward);

  ConfigRecord config = build_config_on_startup_thread(platform);

  if (auto built = app.build(std::move(config)); !built) {
    fatal_stop(std::string(kErrorWhileRunning) + ": " + built.error().description);
  }
  // Claimed before run(), so a launch that is refused or handed over does not enter the event
  // loop.
  auto role = app.claim_instance();
  if (!role) {
    if (role.error().kind != LaunchRefused::Kind::ProfileInUse) {
      fatal_stop(std::string(kErrorWhileRunning) + ": " + role.error().description);
    }
    std::fprintf(stderr, "%s%s\n%s\n", kProfileInUse, platform::path_to_utf8(role.error().profile_folder).c_str(),
                 kProfileInUseAdvice);
    end_process(kProfileInUseExitStatus);
  }
  if (*role == platform::InstanceRole::HandedOver) end_process(0);

  auto exit_code = app.run();
  if (!exit_code) fatal_stop(kFailedToSetupApp + exit_code.error());
  end_process(*exit_code);
}

}  // namespace vibrel
