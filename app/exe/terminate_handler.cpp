// The decryptor's handler for an exception that nothing caught: abort at once. It replaces the
// runtime's default handler, which writes the exception's demangled type to stderr, where a
// window program has nobody to read it, and which alone pulls the demangler and the whole
// printf family into the program (a quarter of its size).
#include <cstdlib>

namespace __gnu_cxx {

void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx
