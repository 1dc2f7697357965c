// The run state of the window object. Every field starts zero-filled: false, 0, empty.
#pragma once

#include <cstdint>
#include <string>


namespace sdf {

struct TRunState {
  // Program flow
  bool Busy = false;                // OkClick is inside a run
  bool PasswordHidden = false;      // PasswordEdit shows its mask character
  bool CancelRequested = false;     // stop before the next entry
  std::int32_t FailedAttempts = 0;  // wrong passwords since start-up; never reset
  std::string ProgramDir;           // the package file's folder; the setup folder in setup mode
  std::string LinkUrl;
  std::string LinkCaption;

  // Package description
  bool InstallMode = false;  // a setup package; its tails are read from the trailer reader

  // The run
  std::string DecodedPassword;
  std::int32_t ProgressTotal = 0;  // plain bytes behind the current stream's percentages
  std::string TargetDir;
  bool TargetDirOk = false;
  std::string CurrentName;  // name part of the entry being extracted
  std::string RunFile;
  std::string MessageFile;
  std::string ExtractedDir;

  std::uint8_t LanguageIndex = 0;
};

}  // namespace sdf
