// The controls and dialogs of a form that gathers a document's parts (the maker's window): a
// list with columns, check boxes, files dropped from Explorer, the file dialogs and the
// clipboard. An interface beside Toolkit, over the same control ids, so that a program that
// needs none of this (the decryptor) links none of it. Lists and check boxes are made with
// Toolkit::Create (ControlKind::List, ControlKind::CheckBox); this sets and reads them.
//
// Paths here are as the system spells them: UTF-8 on Windows (the wide calls), bytes on POSIX,
// so that a name outside Windows-1252 is still the file it names. Texts shown are
// Windows-1252, as everywhere in the toolkit.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/toolkit.h"

namespace tk {

struct ListColumn {
  std::string Title;
  int Width = 100;  // pixels at 96 dpi
  bool AlignRight = false;
};

// One kind of file a dialog offers: "Pictures" with "*.png;*.jpg;*.jpeg;*.bmp".
struct FileType {
  std::string Name;
  std::string Patterns;
};

class Forms {
 public:
  virtual ~Forms() = default;

  // List: the columns once, after creation; then the rows, each a text per column. Setting the
  // rows clears the selection.
  virtual void SetColumns(ControlId list, const std::vector<ListColumn>& columns) = 0;
  virtual void SetRows(ControlId list, const std::vector<std::vector<std::string>>& rows) = 0;
  virtual std::vector<int> SelectedRows(ControlId list) const = 0;  // in row order

  virtual void SetChecked(ControlId checkBox, bool checked) = 0;
  virtual bool Checked(ControlId checkBox) const = 0;

  // Files and folders dropped on the window (Explorer's drag and drop) go to onDrop.
  virtual void AcceptDrops(ControlId window,
                           std::function<void(const std::vector<std::string>& paths)> onDrop) = 0;

  // The chosen files (one unless multiple), or none when cancelled.
  virtual std::vector<std::string> OpenFiles(ControlId owner, const std::string& title,
                                             const std::vector<FileType>& types,
                                             bool multiple) = 0;
  // The chosen file to write, starting at suggested (a path); nothing when cancelled. The
  // dialog does not ask about an existing file: the caller does.
  virtual std::optional<std::string> SaveFile(ControlId owner, const std::string& title,
                                              const std::vector<FileType>& types,
                                              const std::string& suggested) = 0;

  // Replaces the clipboard's content with a text (Windows-1252).
  virtual void CopyText(ControlId owner, const std::string& text) = 0;
};

}  // namespace tk
