/*
 * Answers trouble in the web view by showing a generated page in place of the address. A failed
 * load records its address and starts a timer; the retry loads it again, and a new failure returns
 * through the same handler with a longer delay, up to a limit. A commit, the end of the process or
 * a view that has moved on stops this. A process that stays unresponsive is ended, and the handler
 * for that end shows its page.
 */
#include "engine/page_recovery.h"

#include <algorithm>
#include <utility>

namespace vibrel {
namespace {

using platform::LoadFailure;
using platform::ProcessEnd;

constexpr char kStoppedHeading[] = "This page stopped working";
constexpr char kStoppedCrashed[] = "Something went wrong while it was being shown.";
constexpr char kStoppedOutOfMemory[] = "It needed more memory than it could have.";
constexpr char kStoppedHung[] = "It stopped responding.";
constexpr char kStoppedEnded[] = "It was closed before it had finished.";
constexpr char kStoppedAdvice[] = "Reload it to carry on where you were.";
constexpr char kReloadButton[] = "Reload";

constexpr char kNoConnectionHeading[] = "No connection";
constexpr char kNoConnectionText[] =
    "Vibrel could not connect to the server. Check that this computer is connected to the "
    "internet.";
constexpr char kNotFoundHeading[] = "Server not found";
constexpr char kNotFoundText[] =
    "Vibrel could not find the server's address. Check that this computer is connected to the "
    "internet.";
constexpr char kInsecureHeading[] = "Secure connection failed";
constexpr char kInsecureText[] =
    "Vibrel could not make sure it is talking to the real server, so it did not show the page. "
    "Something on the network may be in the way, such as a sign-in page of a public network.";
constexpr char kOtherHeading[] = "The page could not be loaded";
constexpr char kRetryingText[] = "Vibrel tries again by itself.";
constexpr char kTryAgainButton[] = "Try again";

constexpr std::chrono::milliseconds kFirstRetryDelay{3000};
constexpr std::chrono::milliseconds kLongestRetryDelay{60000};

}  // namespace

ProgramPage stopped_page(const std::string& address, ProcessEnd why, bool hung) {
  ProgramPage page;
  page.heading = kStoppedHeading;
  // A hang outranks `why`: the process was then ended on purpose, so the reported reason would not
  // tell the user what happened.
  if (hung) {
    page.paragraphs.push_back(kStoppedHung);
  } else if (why == ProcessEnd::Crashed) {
    page.paragraphs.push_back(kStoppedCrashed);
  } else if (why == ProcessEnd::OutOfMemory) {
    page.paragraphs.push_back(kStoppedOutOfMemory);
  } else {
    page.paragraphs.push_back(kStoppedEnded);
  }
  page.paragraphs.push_back(kStoppedAdvice);
  page.address = address;
  page.button = kReloadButton;
  return page;
}

ProgramPage load_error_page(const platform::LoadError& error) {
  ProgramPage page;
  switch (error.failure) {
    case LoadFailure::NoConnection:
      page.heading = kNoConnectionHeading;
      page.paragraphs.push_back(kNoConnectionText);
      break;
    case LoadFailure::ServerNotFound:
      page.heading = kNotFoundHeading;
      page.paragraphs.push_back(kNotFoundText);
      break;
    case LoadFailure::SecureConnectionFailed:
      page.heading = kInsecureHeading;
      page.paragraphs.push_back(kInsecureText);
      break;
    case LoadFailure::Other:
      page.heading = kOtherHeading;
      // Without a message from the engine, the retry line is the page's only paragraph.
      if (!error.engine_message.empty()) page.paragraphs.push_back(error.engine_message);
      break;
  }
  page.paragraphs.push_back(kRetryingText);
  page.address = error.uri;
  page.button = kTryAgainButton;
  return page;
}

std::chrono::milliseconds retry_delay(int failed_retries) {
  std::chrono::milliseconds delay = kFirstRetryDelay;
  // Stopping at the limit keeps a large count from overflowing the delay. Counts 0 to 4 give 3, 6,
  // 12, 24 and 48 seconds; count 5 gives 96, which is cut to 60.
  for (int i = 0; i < failed_retries && delay < kLongestRetryDelay; ++i) delay *= 2;
  return std::min(delay, kLongestRetryDelay);
}

PageRecovery::PageRecovery(platform::Platform& platform, std::string start_url)
    : platform_(platform), start_url_(std::move(start_url)) {}

void PageRecovery::install(const std::shared_ptr<PageRecovery>& recovery,
                           platform::WebViewHandlers& handlers) {
  // Each handler shares ownership, so the recovery object lives as long as any handler that leads
  // to it.
  handlers.process_ended = [recovery](ProcessEnd why) { recovery->process_ended(why); };
  handlers.responsiveness_changed = [recovery](bool responsive) {
    recovery->responsiveness_changed(responsive);
  };
  handlers.load_failed = [recovery](const platform::LoadError& error) {
    recovery->load_failed(error);
  };
  handlers.page_committed = [recovery](const std::string& uri) { recovery->page_committed(uri); };
  handlers.network_changed = [recovery](bool available) { recovery->network_changed(available); };
}

void PageRecovery::process_ended(ProcessEnd why) {
  if (!view_) return;
  unresponsive_timer_.reset();
  // A page stopped by a crash is not loaded again unasked: it may well stop
  // again, and the user decides.
  retry_timer_.reset();
  // After a failed load the recorded address comes first; otherwise the view is asked, and the
  // start URL serves when that is empty too.
  std::string address = failed_address_.empty() ? view_->current_uri() : failed_address_;
  if (address.empty()) address = start_url_;
  failed_address_.clear();
  // Read and cleared in one step, so a later end without a hang is described by its own reason.
  bool hung = std::exchange(hung_, false);
  view_->show_program_page(program_page_html(stopped_page(address, why, hung)), address);
}

void PageRecovery::responsiveness_changed(bool responsive) {
  if (!view_) return;
  if (responsive) {
    unresponsive_timer_.reset();
    return;
  }
  // A repeated report does not restart the grace time, which runs from the first one.
  if (unresponsive_timer_) return;
  unresponsive_timer_ = platform_.start_timer(kUnresponsiveGrace, [this] {
    unresponsive_timer_.reset();
    // A process that does not answer cannot show a page either: it is ended,
    // and the page that takes its place offers the reload.
    hung_ = true;
    // The flag has to be set before this call, so that `process_ended` finds it however soon the
    // end is reported.
    view_->end_page_process();
  });
}

void PageRecovery::load_failed(const platform::LoadError& error) {
  if (!view_) return;
  // The same address keeps its count, which makes the delay grow from 3 to 6 to 12 seconds; a
  // different one starts over.
  if (error.uri != failed_address_) failed_retries_ = 0;
  failed_address_ = error.uri;
  view_->show_program_page(program_page_html(load_error_page(error)), error.uri);
  schedule_retry();
}

void PageRecovery::page_committed(const std::string&) {
  failed_address_.clear();
  failed_retries_ = 0;
  retry_timer_.reset();
}

void PageRecovery::network_changed(bool available) {
  // The state is recorded even when there is nothing to retry. It starts as up, so a first report
  // of an available network does nothing.
  bool was_down = std::exchange(network_down_, !available);
  if (!available || !was_down || failed_address_.empty()) return;
  // Back: try now, and start again from short delays.
  failed_retries_ = 0;
  retry();
}

void PageRecovery::schedule_retry() {
  // Assigning here replaces a timer still held, so one retry at most is pending.
  retry_timer_ = platform_.start_timer(retry_delay(failed_retries_), [this] {
    // Counted before the load starts, so that a failure of this retry picks the next delay.
    ++failed_retries_;
    retry();
  });
}

void PageRecovery::retry() {
  retry_timer_.reset();  // a timer may be dropped while its task runs
  if (!view_ || failed_address_.empty()) return;
  // The program page still stands in for the address; if the user has moved
  // on, there is nothing to retry.
  if (view_->current_uri() != failed_address_) {
    failed_address_.clear();
    return;
  }
  // The address stays recorded, so `load_failed` can tell a repeated failure from a new one.
  view_->load_uri(failed_address_);
}

}  // namespace vibrel
