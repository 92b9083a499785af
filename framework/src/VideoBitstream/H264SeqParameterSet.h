// The picture size from an H.264 sequence parameter set, shared by the device
// protocol client and the display bridge's export recording.
#pragma once

// Exp-Golomb and fixed-width bit reads, most significant bit first. A read
// past the end yields zero bits and moves startBit beyond length * 8, which
// is how callers see that the data ended early.
unsigned h264_u(unsigned bits, const unsigned char* data, unsigned length, unsigned& startBit);
unsigned h264_Ue(const unsigned char* data, unsigned length, unsigned& startBit);
int h264_Se(const unsigned char* data, unsigned length, unsigned& startBit);

// nal starts at the NAL unit header (no start code). Width and height are
// the macroblock counts times 16: neither field coding nor cropping is
// applied. False, with width and height untouched, for another NAL unit type
// or data that ends early or describes no picture.
bool h264_decode_seq_parameter_set(const char* nal, unsigned length, int& width, int& height);
