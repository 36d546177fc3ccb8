// The record's page of samples as the window grows and shrinks it with the view.
#include "wavefile/paged_record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

TEST(PagedRecord, PageHoldsWhatTheRecordStatesAsItGrowsAndShrinks) {
  wavefile::PagedRecord record(4096);
  RWave& wave = record.Wave();
  ASSERT_NE(wave.DataBuffer, nullptr);
  EXPECT_EQ(wave.DataBufferSize, 4096u);
  const unsigned char* first = wave.DataBuffer;

  // Shrinking and growing back within its room keeps the page and what it holds.
  std::memset(wave.DataBuffer, 0x5A, wave.DataBufferSize);
  record.SetPageBytes(100);
  EXPECT_EQ(wave.DataBufferSize, 100u);
  record.SetPageBytes(4096);
  EXPECT_EQ(wave.DataBuffer, first);
  EXPECT_EQ(wave.DataBuffer[4095], 0x5A);

  // Past its room it is a new page of zeros, every stated byte of it there (ASan sees a
  // page shorter than stated).
  for (const std::uint32_t bytes : {9000u, 50u, 9000u, 20000u}) {
    record.SetPageBytes(bytes);
    ASSERT_EQ(wave.DataBufferSize, bytes);
    std::memset(wave.DataBuffer, 0x11, bytes);
  }
  record.SetPageBytes(30000);
  EXPECT_EQ(wave.DataBuffer[0], 0);
  EXPECT_EQ(wave.DataBuffer[29999], 0);
}

}  // namespace
