// The picture size from an H.264 sequence parameter set NAL unit (header
// byte first, no start code). Macroblock counts times 16: neither field
// coding nor cropping is applied. False, with width and height untouched,
// for another NAL unit type or data that ends early.
#pragma once

bool h264_decode_seq_parameter_set(const char* nal, unsigned length, int& width, int& height);
