// The maker's one window: the files, the password, what the recipient sees, the output and
// Make. Built with the toolkit and its form controls, so that the whole flow runs headless in
// the tests as on the screen.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "maker/file_list.h"
#include "maker/settings.h"
#include "toolkit/forms.h"
#include "toolkit/toolkit.h"

namespace sdf::maker {

class TPackingRun;

// What the program gives the window from its platform.
struct TMakerEnvironment {
  std::function<std::string()> Decryptor;  // the decryptor's bytes; raises when there is none
  std::string SettingsFile;                // where the settings are kept; empty: nowhere
  std::function<void(const std::string& file)> ShowInFolder;  // Explorer, with file selected
};

struct TMakerControls {
  tk::ControlId Window = tk::kNoControl;
  tk::ControlId FileList = tk::kNoControl, AddFiles = tk::kNoControl,
                AddFolder = tk::kNoControl, Remove = tk::kNoControl, Total = tk::kNoControl;
  tk::ControlId Password = tk::kNoControl, Repeat = tk::kNoControl, Generate = tk::kNoControl,
                Copy = tk::kNoControl, Strength = tk::kNoControl, WeakAccepted = tk::kNoControl,
                Generated = tk::kNoControl, Advice = tk::kNoControl;
  tk::ControlId English = tk::kNoControl, Title = tk::kNoControl, Link = tk::kNoControl,
                Notice = tk::kNoControl, Description = tk::kNoControl,
                ChooseDescription = tk::kNoControl, Picture = tk::kNoControl,
                ChoosePicture = tk::kNoControl, Setup = tk::kNoControl, RunFile = tk::kNoControl;
  tk::ControlId Output = tk::kNoControl, ChooseOutput = tk::kNoControl;
  tk::ControlId Progress = tk::kNoControl, Status = tk::kNoControl, Show = tk::kNoControl;
  tk::ControlId Make = tk::kNoControl, Close = tk::kNoControl, Preview = tk::kNoControl;
};

constexpr char kMakerCaption[] = "SDF Maker";

class TMakerForm {
 public:
  // files: named on the command line (as "Send to" starts the program), in the list at once.
  TMakerForm(tk::Toolkit& toolkit, tk::Forms& forms, TMakerEnvironment environment,
             const std::vector<std::string>& files);
  ~TMakerForm();
  TMakerForm(const TMakerForm&) = delete;
  TMakerForm& operator=(const TMakerForm&) = delete;

  void Run();  // shows the window until it is closed
  const TMakerControls& Controls() const { return c_; }
  const TFileList& Files() const { return files_; }

 private:
  // A path in an edit: the one a dialog chose while the edit still shows it, else the text typed.
  struct TPathField {
    tk::ControlId Edit = tk::kNoControl;
    std::string Chosen;
  };

  void Build();
  void ShowSettings(const TMakerSettings& settings);
  TMakerSettings SettingsFromWindow() const;
  std::string PathIn(const TPathField& field) const;
  void SetPath(TPathField& field, const std::string& path);

  void AddPaths(const std::vector<std::string>& paths);
  void ShowFiles();
  void OnAddFiles();
  void OnAddFolder();
  void OnRemove();
  void OnGenerate();
  void OnCopy();
  void ShowStrength();
  void ChooseInto(TPathField& field, const char* title, const std::vector<tk::FileType>& types);
  void OnChooseOutput();
  void OnKey(int key);
  void OnMake();
  bool Check(std::string& decoded, std::string& output);
  void RunPacking(const std::string& decoded, const std::string& output);
  void SetRunning(bool running);
  void OnPreview();  // the recipient's window of the settings, running nothing
  void OnClose();
  int Box(const std::string& text, unsigned flags = tk::mb::Ok | tk::mb::IconExclamation);

  tk::Toolkit& tk_;
  tk::Forms& forms_;
  TMakerEnvironment env_;
  TMakerControls c_;
  TFileList files_;
  TPathField description_, picture_, output_;
  std::string defaultOutput_;  // the output field's text while it is the default
  std::string generated_;
  std::string made_;          // the last file made, for Show in folder
  TPackingRun* run_ = nullptr;  // while Make runs
};

}  // namespace sdf::maker
