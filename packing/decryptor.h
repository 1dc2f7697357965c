// The decryptor a package is appended to: found, read and checked before anything is packed.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace sdf::tools {

// The decryptor's bytes. given (UTF-8) when not empty; else the one built into this program;
// else the installed one (<prefix>/share/sdf/sdfdecrypt.exe beside <prefix>/bin); else, for a
// program run from its build tree, the decryptor that tree names. Raises EPackError naming the
// places looked at when there is none, and for a file that is no decryptor (CheckDecryptor).
std::string LoadDecryptor(const std::string& given);

// Raises EPackError unless image is a 64-bit (x86-64) Windows program carrying the version
// information of our decryptor. what names the file in the message.
void CheckDecryptor(const std::string& image, const std::string& what);

// Where LoadDecryptor looks when no file is given, in order, for a program at programFile.
std::vector<std::filesystem::path> DecryptorPlaces(const std::filesystem::path& programFile);

}  // namespace sdf::tools
