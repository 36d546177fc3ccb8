// The overview's worker thread.
#include "mainwindow/overview_job.h"

namespace mainwindow {

OverviewJob::OverviewJob(wavefile::EnvelopeSource source,
                         std::shared_ptr<wavefile::Envelope> envelope, std::function<void()> onDone)
    : envelope_(std::move(envelope)) {
  thread_ = std::thread([this, source = std::move(source), onDone = std::move(onDone)] {
    const int result = wavefile::ComputeEnvelope(
        source, *envelope_, [this] { return !cancel_.load(std::memory_order_relaxed); });
    // Stored before done_, so a reader that sees Done() also sees the final result.
    result_.store(result, std::memory_order_release);
    done_.store(true, std::memory_order_release);
    if (onDone && !cancel_.load(std::memory_order_relaxed)) onDone();
  });
}

OverviewJob::~OverviewJob() {
  // The flag goes first, or join would wait for the whole file. The worker uses the members
  // through this, so they must outlive it.
  cancel_.store(true, std::memory_order_relaxed);
  thread_.join();
}

}  // namespace mainwindow
