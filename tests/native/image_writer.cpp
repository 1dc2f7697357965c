// stb's image writer for the picture tests' fixtures, in a file of its own: its JPEG coder
// shifts negative ints by design, which the sanitizer build would stop at.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
