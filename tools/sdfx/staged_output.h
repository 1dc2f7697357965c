// sdfx's output files (extract/output_file.h): each entry's file is made under a temporary
// name in its own folder, created where nothing stands, and takes its name only once it is
// complete and checked, so that nothing partial ever stands under a final name, whatever
// ends the run. The temporary file is created by the first write, so that with workers the
// run's own thread only walks the folders and names the files, in the package's order. The
// folders are reached from the destination one step at a time, never through a link, and made
// on the way (extract/output_folders.h). Once a signal came
// (common/interrupt.h) the next file made or block written raises EFailure Interrupted
// naming the file; the temporary file goes with its OutputFile.
#pragma once

#include <memory>
#include <random>
#include <string>

#include "extract/output_file.h"
#include "extract/output_folders.h"

namespace sdf::tools {

class TStagedOutputFiles : public OutputFiles {
 public:
  // dest: the destination's program path; it must stand (EFailure Io otherwise).
  explicit TStagedOutputFiles(const std::string& dest);

  // Raises EFailure Unsafe when a link stands on the way below the destination, Io when a
  // folder cannot be made (a file in its place) or the file cannot be created.
  std::unique_ptr<OutputFile> Create(const std::string& outPath, bool overwrite) override;
  // The same walk, making nothing; the folder found is the next Create's.
  std::string LinkedFolder(const std::string& outPath) override;

 private:
  TOutputFolders folders_;
  std::minstd_rand random_;  // for the temporary names
};

}  // namespace sdf::tools
