// libpulse's threaded main loop; the context is waited for with a deadline of its own,
// since a server that accepts the socket but never answers would block a play for good.
#include "sound/pulse_connection.h"

#include <pulse/error.h>
#include <pulse/proplist.h>
#include <pulse/timeval.h>

namespace sound {

namespace {

// Keeps one context to the sound server on libpulse's own loop thread and replaces it when it is
// no longer ready. ReadyContext, RunOnLoop and Wait need the caller to hold Lock, and must not be
// called on the loop thread. Callbacks run on that thread, record what happened and call Signal;
// the waiting side wakes and tests its condition again.
struct Deadline {
  PulseConnection* connection;
  bool passed = false;
};

void DeadlinePassed(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata) {
  auto* deadline = static_cast<Deadline*>(userdata);
  deadline->passed = true;
  deadline->connection->Signal();
}

}  // namespace

PulseConnection::PulseConnection() : loop_(pa_threaded_mainloop_new()) {
  pa_threaded_mainloop_set_name(loop_, "sound server");
  pa_threaded_mainloop_start(loop_);
}

// The context is dropped while the loop still runs, under its lock. The lock must be released
// before the stop, which joins the loop thread and would otherwise deadlock with it.
PulseConnection::~PulseConnection() {
  Lock();
  Drop();
  Unlock();
  pa_threaded_mainloop_stop(loop_);
  pa_threaded_mainloop_free(loop_);
}

void PulseConnection::Lock() {
  pa_threaded_mainloop_lock(loop_);
}

void PulseConnection::Unlock() {
  pa_threaded_mainloop_unlock(loop_);
}

void PulseConnection::Wait() {
  pa_threaded_mainloop_wait(loop_);
}

void PulseConnection::Signal() {
  pa_threaded_mainloop_signal(loop_, 0);
}

// The job lives on this stack and refers to the caller's function, so returning before done is set
// would leave the loop thread with dangling references. The wait is a loop because state changes
// signal as well.
void PulseConnection::RunOnLoop(const std::function<void()>& call) {
  struct Job {
    const std::function<void()>& call;
    PulseConnection* connection;
    bool done = false;
  } job{call, this};
  pa_mainloop_api_once(
      pa_threaded_mainloop_get_api(loop_),
      [](pa_mainloop_api*, void* userdata) {
        auto* job = static_cast<Job*>(userdata);
        job->call();
        job->done = true;
        job->connection->Signal();
      },
      &job);
  while (!job.done) Wait();
}

int PulseConnection::LastError() const {
  return lastError_;
}

void PulseConnection::StateChanged(pa_context*, void* self) {
  static_cast<PulseConnection*>(self)->Signal();
}

void PulseConnection::Drop() {
  if (!context_) return;
  // The callback goes first, so that disconnecting does not call back into this object.
  pa_context_set_state_callback(context_, nullptr, nullptr);
  pa_context_disconnect(context_);
  pa_context_unref(context_);
  context_ = nullptr;
}

pa_context* PulseConnection::ReadyContext(std::chrono::milliseconds limit) {
  if (context_ && pa_context_get_state(context_) == PA_CONTEXT_READY) return context_;
  // A context that failed stays failed: the server went away since, make a new one.
  Drop();
  pa_proplist* properties = pa_proplist_new();
  pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Sonivue");
  pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, "sonivue");
  context_ =
      pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop_), "Sonivue", properties);
  pa_proplist_free(properties);
  if (!context_) return nullptr;
  ++generation_;
  pa_context_set_state_callback(context_, &PulseConnection::StateChanged, this);
  // No autospawn: a user without a server is told so, no server is started behind them.
  if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    // Read before Drop, which releases the context that holds the error.
    lastError_ = pa_context_errno(context_);
    Drop();
    return nullptr;
  }
  Deadline deadline{this};
  pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
  timeval when{};
  // The limit is turned into microseconds: 1500 ms become 1,500,000.
  pa_timeval_add(pa_gettimeofday(&when), pa_usec_t(limit.count()) * PA_USEC_PER_MSEC);
  pa_time_event* timer = api->time_new(api, &when, DeadlinePassed, &deadline);
  pa_context_state_t state;
  while ((state = pa_context_get_state(context_)) != PA_CONTEXT_READY &&
         PA_CONTEXT_IS_GOOD(state) && !deadline.passed)
    Wait();
  // The timer points to the deadline on this stack, so it must be freed before any return below.
  api->time_free(timer);
  if (state == PA_CONTEXT_READY) return context_;
  // A context that became ready has already been returned, even if the deadline passed at the same
  // moment.
  lastError_ = deadline.passed ? PA_ERR_TIMEOUT : pa_context_errno(context_);
  Drop();
  return nullptr;
}

}  // namespace sound
