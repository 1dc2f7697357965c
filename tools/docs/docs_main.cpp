// sdf_docs man TOOL TEMPLATE OUT | completion TOOL OUT
#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/docs/docs.h"

// The whole text is built before OUT is touched, and any exception on the way ends with a message
// and status 1.
int main(int argc, char** argv) {
  const std::string what = argc > 2 ? argv[1] : "";
  // With fewer than two arguments what is empty and matches neither form. The man form has argc 5,
  // the completion form argc 4.
  if (!((what == "man" && argc == 5) || (what == "completion" && argc == 4))) {
    std::cerr << "usage: sdf_docs man TOOL TEMPLATE OUT | completion TOOL OUT\n";
    return 1;
  }
  std::string text;
  try {
    if (what == "man") {
      std::ifstream in(argv[3], std::ios::binary);
      std::ostringstream page;
      page << in.rdbuf();
      if (!in) throw std::runtime_error(std::string("cannot read ") + argv[3]);
      text = sdf::tools::docs::ManPage(argv[2], page.str());
    } else {
      text = sdf::tools::docs::Completion(argv[2]);
    }
  } catch (const std::exception& e) {
    std::cerr << "sdf_docs: " << e.what() << "\n";
    return 1;
  }
  // OUT is the last argument in both forms. It is opened only now, so a failure above leaves an
  // existing OUT as it was.
  std::ofstream out(argv[argc - 1], std::ios::binary);
  out << text;
  return out ? 0 : 1;
}
