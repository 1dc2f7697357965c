// Where an extraction run puts each entry's file: the program makes it under its name at
// once; sdfx passes its own OutputFiles (ExtractionOptions::Output), which write under a
// temporary name and rename.
#pragma once

#include <memory>
#include <string>

#include "extract/output_folders.h"
#include "os/system.h"
#include "streams/stream.h"

namespace sdf {

// One entry's file in the making: written through Stream, then committed once complete and
// checked. Destroyed without Commit or Discard, it is left as the output files leave it.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  virtual THandleStream& Stream() = 0;
  // Every byte is written: the file may be closed here, on the thread that wrote it (Commit
  // does this first if it was not done). Raises EFailure.
  virtual void Complete() {}
  // The file is complete: it stands under its name, closed. Raises EFailure.
  virtual void Commit() = 0;
  // What was written is not the entry's file: nothing of it stands under its name. Nothing
  // happens after Commit.
  virtual void Discard() = 0;
};

class OutputFiles {
 public:
  virtual ~OutputFiles() = default;
  // The file for outPath, a program path below the run's destination whose folders may not
  // stand yet. Raises EFailure: Exists when something stands at outPath and overwrite is
  // off, Unsafe when a link stands on the way, Io when it cannot be made.
  virtual std::unique_ptr<OutputFile> Create(const std::string& outPath, bool overwrite) = 0;
  // The first folder between the destination and outPath's name that is a link (a symbolic
  // link, a junction, a mount point), or empty: writing below it would write wherever it
  // leads. The run skips such an entry. Makes nothing.
  virtual std::string LinkedFolder(const std::string& outPath) = 0;
};

// The program's way: the file is made under its name at once, its folders first, each reached
// from the destination one step at a time and never through a link (os/folder.h), so that a
// folder swapped for a link meanwhile leads no write elsewhere. With overwrite a file or link
// at the name is replaced as a name, never followed. Left as far as it got when destroyed
// uncommitted; Discard removes it.
class TDirectOutputFiles : public OutputFiles {
 public:
  // dest: the run's destination, made when the first file needs it.
  explicit TDirectOutputFiles(const std::string& dest) : destPath_(os::WithBackslash(dest)) {}

  std::unique_ptr<OutputFile> Create(const std::string& outPath, bool overwrite) override;
  std::string LinkedFolder(const std::string& outPath) override;

 private:
  // The destination's folders, opened when the first file needs them.
  TOutputFolders& Folders();

  const std::string destPath_;
  std::unique_ptr<TOutputFolders> folders_;
};

}  // namespace sdf
