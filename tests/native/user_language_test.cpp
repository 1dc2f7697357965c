// The user's language for the start-up box on POSIX: the first of LC_ALL, LC_MESSAGES and LANG
// that is set, as the C library chooses the language of its messages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "os/system.h"

namespace {

struct Case {
  const char* All;
  const char* Messages;
  const char* Lang;
  bool German;
};

TEST(UserLanguage, TheFirstVariableSetDecides) {
  const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::optional<std::string> saved[3];
  for (int i = 0; i < 3; ++i)
    if (const char* value = std::getenv(names[i])) saved[i] = value;
  const Case cases[] = {
      {nullptr, nullptr, nullptr, false},
      {nullptr, nullptr, "de_DE.UTF-8", true},
      {nullptr, nullptr, "en_GB.UTF-8", false},
      {nullptr, "de_AT.UTF-8", "en_US.UTF-8", true},
      {"C.UTF-8", "de_DE.UTF-8", "de_DE.UTF-8", false},
      {"", "", "de_CH", true},  // empty counts as not set
      {"de", nullptr, nullptr, true},
  };
  for (const Case& c : cases) {
    const char* values[] = {c.All, c.Messages, c.Lang};
    for (int i = 0; i < 3; ++i) {
      if (values[i]) setenv(names[i], values[i], 1);
      else unsetenv(names[i]);
    }
    EXPECT_EQ(os::UserLanguageIsGerman(), c.German)
        << (c.All ? c.All : "-") << " " << (c.Messages ? c.Messages : "-") << " "
        << (c.Lang ? c.Lang : "-");
  }
  for (int i = 0; i < 3; ++i) {
    if (saved[i]) setenv(names[i], saved[i]->c_str(), 1);
    else unsetenv(names[i]);
  }
}

}  // namespace
