// The overview's worker thread.
#include "mainwindow/overview_job.h"

namespace mainwindow {

OverviewJob::OverviewJob(wavefile::EnvelopeSource source,
                         std::shared_ptr<wavefile::Envelope> envelope)
    : envelope_(std::move(envelope)) {
  thread_ = std::thread([this, source = std::move(source)] {
    result_.store(wavefile::ComputeEnvelope(source, *envelope_, cancel_),
                  std::memory_order_release);
    done_.store(true, std::memory_order_release);
  });
}

OverviewJob::~OverviewJob() {
  cancel_.store(true, std::memory_order_relaxed);
  thread_.join();
}

}  // namespace mainwindow
