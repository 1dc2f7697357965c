/*
 * Obtains a password from a file, the terminal or standard input, in that order of preference, and
 * decodes it to the bytes used as the key text. Every source delivers one line into ReadPassword,
 * which passes it through DecodeTypedPassword, so the same checks apply to all. The guards beside
 * the strings are declared before the strings are filled, so they also cover the exits by
 * exception.
 */
#include "common/password_input.h"

#include <filesystem>
#include <fstream>
#include <iostream>

#include "common/terminal.h"
#include "common/user_path.h"
#include "crypto/password.h"
#include "crypto/secret.h"
#include "os/text_1252.h"
#include "package/failure.h"

namespace sdf::tools {

namespace {

constexpr int kConfirmAttempts = 3;

// getline removes only the '\n', so a line from a file with CRLF endings still ends in '\r';
// "abc\r" becomes "abc".
void DropLineEnd(std::string& line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
}

}  // namespace

std::string DecodeTypedPassword(const std::string& utf8Text) {
  std::string typed;
  TWipeOnExit forgetTyped(typed);
  if (!os::Windows1252FromUtf8(utf8Text, typed)) {
    throw EFailure(FailureKind::Usage,
                   "the password holds a character that Windows-1252 cannot store");
  }
  std::string decoded;
  TWipeOnExit forgetDecoded(decoded);
  // Escapes are decoded after the conversion, because $hh may name a byte that is not valid UTF-8;
  // "a$$b" becomes "a$b".
  if (UnescapePassword(typed, decoded) < 0) {
    throw EFailure(FailureKind::Usage,
                   "broken escape in the password (write $$ for $, $hh for a byte)");
  }
  if (decoded.empty()) throw EFailure(FailureKind::Usage, "empty password");
  // Returning decoded itself would let the compiler build it in the caller's object, which the
  // guard would then clear.
  return std::string(decoded);  // the caller's copy; this one is cleared
}

std::string ReadPassword(const std::string& passwordFile, bool confirm) {
  std::string line, again;
  TWipeOnExit forgetLine(line), forgetAgain(again);
  if (!passwordFile.empty()) {
    std::ifstream in(StreamPathOf(passwordFile), std::ios::binary);
    if (!in) throw EFailure(FailureKind::Io, "cannot read the password file " + passwordFile);
    // An empty file leaves line empty, which DecodeTypedPassword rejects as an empty password.
    std::getline(in, line);
  } else if (IsTerminal(stdin)) {
    // A typing slip at the second prompt asks again; the third mismatch ends it.
    for (int attempt = 1;; ++attempt) {
      if (!ReadHiddenLine("Password: ", line)) throw EFailure(FailureKind::Usage, "no password given");
      if (!confirm) break;
      if (!ReadHiddenLine("Password again: ", again)) {
        throw EFailure(FailureKind::Usage, "no password given");
      }
      if (again == line) break;
      if (attempt == kConfirmAttempts) throw EFailure(FailureKind::Usage, "the passwords do not match");
      std::cerr << "The passwords do not match; type them again.\n";
    }
  } else if (!std::getline(std::cin, line)) {
    throw EFailure(FailureKind::Usage, "no password on standard input");
  }
  DropLineEnd(line);
  return DecodeTypedPassword(line);
}

}  // namespace sdf::tools
