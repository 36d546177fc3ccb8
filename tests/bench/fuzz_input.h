// What the fuzz targets share: a private drive in memory with silent boxes, and one file
// image read into a record the way the main window reads a selected file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "wavefile/rwave.h"

struct FuzzRecord {
  FuzzRecord();
  std::vector<unsigned char> buffer;
  std::vector<std::string> lines;
  RWave W;
};

// The native path of C:\f.wav on the private drive.
std::string FuzzNativePath();
// Writes the image as C:\f.wav on the private drive and reads it into `record.W`.
void ReadFuzzImage(const std::uint8_t* data, std::size_t size, FuzzRecord& record);
