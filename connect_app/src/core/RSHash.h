// The hash that names a device to the gateway before its login id is known.
#pragma once

// 31 bits; every byte of the text enters as a signed 8-bit value.
int RSHash(const char* text);
