// Restoring scrambled resource files. A scrambled file is the plain file with
// every byte XOR-ed with one key byte, followed by the 12-byte tag
// "dataencrypto". Registered as the file utilities' decode hook for the
// picture extensions, it restores such files in place on every whole-file
// read and leaves every other buffer untouched.
#pragma once

#include <string>

// The trailer that marks a scrambled file (no terminating NUL in the file).
constexpr const char kDataCryptoTag[] = "dataencrypto";
constexpr unsigned int kDataCryptoTagLength = sizeof(kDataCryptoTag) - 1;

// When the buffer ends in the tag: drops the tag (*size shrinks by 12) and
// XORs the remaining payload with the low 8 bits of `key`. The file name is
// not used.
void ozk_DataDecodeFun(const std::string& fileName, unsigned char* data, unsigned int* size, int key);

// The same, and for a restored buffer also writes a NUL right after the
// payload (in the space the tag held), for text formats.
void ozk_DataDecodeFun_plist(const std::string& fileName, unsigned char* data, unsigned int* size, int key);
