// How far a long edit (strip, split, extraction) has come, told to whoever runs it, and
// that caller's answer between blocks: go on, or stop and leave everything as it was.
#pragma once

#include <cstdint>
#include <functional>

namespace wavefile {

// Called between blocks of an edit; returning false asks the edit to stop there.
using EditProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

// An edit's result when its progress callback stopped it and everything is as before.
inline constexpr int kEditCancelled = -2;

// Counts an edit's work towards its total and asks the callback after each block. `done`
// never goes back and never passes `total`; once told to stop, it stays stopped and asks
// no more.
class EditProgressCount {
 public:
  EditProgressCount(const EditProgress& progress, std::uint64_t total)
      : progress_(progress), total_(total) {}

  // Adds `amount` to the work done; false when the edit is to stop.
  bool Advance(std::uint64_t amount) {
    if (stopped_) return false;
    done_ = total_ - done_ < amount ? total_ : done_ + amount;
    if (progress_ && !progress_(done_, total_)) stopped_ = true;
    return !stopped_;
  }
  // The last question, once everything is written but nothing is final yet.
  bool Complete() { return Advance(total_); }
  bool Stopped() const { return stopped_; }

 private:
  const EditProgress progress_;
  const std::uint64_t total_;
  std::uint64_t done_ = 0;
  bool stopped_ = false;
};

}  // namespace wavefile
