/*
 * Holds the options of sdfpack as data, one row each, from which their descriptions can be
 * generated. SdfpackOptions hands out one shared, constant table; the manual page takes its option
 * section from it, row by row and in this order. A row carries two descriptions of the same
 * option, a short plain one and a longer one in roff, so a change in what an option does has to be
 * made in both. The table describes the options and does not parse them: a new row alone does not
 * make an option work.
 */
#include "tools/sdfpack/option_table.h"

namespace sdf::tools {

// Returns a reference to the one table, so callers share it and need not copy or free it. It is a
// static local, built on the first call; C++ makes that first call happen once even if several
// threads arrive together. The rows are constant, and pointers or references to them stay good
// until the program's static objects are destroyed at exit. Code that runs during that shutdown
// should not call this.
const std::vector<TOptionRow>& SdfpackOptions() {
  using K = TValueKind;
  // A row lists its spellings, the value's placeholder, its kind, fixed words separated by spaces,
  // the short text, the roff text and optionally Shown. Spellings, placeholder and Shown are
  // plain, since Roff escapes them: the first row's heading becomes "\fB\-o\fR, \fB\-\-output\fR
  // \fIFILE\fR". The roff text is copied unchanged, so it writes option hyphens as "\-", with the
  // backslash doubled for C++. None of its lines may begin with a dot or an apostrophe, which roff
  // reads as a request, and it needs no final line break, as the page adds one.
  static const std::vector<TOptionRow> table = {
      {{"-o", "--output"}, "FILE", K::File, "", "the self-decrypting file to write",
       "The self-decrypting file to write. It is written into a new file of a random name in the\n"
       "same folder (created exclusively, never through a link) and renamed when complete; an\n"
       "interrupted or failed run removes it. An existing \\fIFILE\\fR is refused unless\n"
       "\\fB\\-\\-overwrite\\fR is given."},
      {{"--overwrite"}, "", K::None, "",
       "replace an existing output (at the end, once the new one is whole)",
       "Replace an existing output. It stays as it was until the new file is complete and takes\n"
       "its name; a link standing there is replaced, never followed."},
      {{"-C", "--directory"}, "DIR", K::Folder, "",
       "take the paths that follow relative to DIR (as tar -C)",
       "Take the paths that follow relative to \\fIDIR\\fR; a relative \\fIDIR\\fR counts from the\n"
       "one before, as with tar."},
      {{"-h", "--dereference"}, "", K::None, "",
       "follow links inside folders (else each is reported, not stored)",
       "Follow links inside input folders, as tar \\-h does: a link to a file is stored with that\n"
       "file's contents, a link to a folder with the files below it; a folder reached twice (a\n"
       "link loop) is walked once. Without it each link is reported and left out."},
      {{"--decryptor"}, "EXE", K::File, "",
       "the decryptor to append (default: the built-in or installed one)",
       "The decryptor to append. It must be a 64-bit Windows program carrying the SDF decryptor's\n"
       "version information. By default sdfpack takes the one built into it (Windows), the\n"
       "installed one (\\fIPREFIX\\fR/share/sdf/sdfdecrypt.exe beside \\fIPREFIX\\fR/bin/sdfpack),\n"
       "or, run from its build tree, the one the build names."},
      {{"--password-file"}, "FILE", K::File, "",
       "the password's first line (else the terminal, or stdin)",
       "Take the password from the first line of \\fIFILE\\fR. Without it the password is asked on\n"
       "the terminal, twice (asked again after a mismatch or a refusal, three times in all), or\n"
       "read from standard input."},
      {{"--weak-password"}, "", K::None, "", "accept a password rated below 60 bits",
       "Take a password that the estimator rates below 60 bits (or that this build cannot rate)."},
      {{"--generate-password"}, "[BITS]", K::None, "",
       "make a random password of at least BITS bits (60 to 118,\n"
       "80 by default), shown once on the terminal; without one,\n"
       "--password-out",
       "Make a random password of at least \\fIBITS\\fR bits (60 to 118, 80 by default) from an\n"
       "alphabet without look-alikes, in groups of four; it is shown once on the terminal."},
      {{"--password-out"}, "FILE", K::File, "",
       "write the generated password into FILE, a new file (mode 0600)",
       "Write the generated password into \\fIFILE\\fR, which must not exist (made with mode 0600);\n"
       "needed without a terminal, where the password would be lost."},
      {{"--allow-empty"}, "", K::None, "", "make a package without files",
       "Make a package without files; otherwise that is an error."},
      {{"--setup"}, "", K::None, "", "a setup package (files go to a temporary folder)",
       "A setup package: the files go to a temporary folder and the \\fB\\-\\-run\\fR file is\n"
       "started from there."},
      {{"--run"}, "PATH", K::Other, "", "start this packed file after extraction (the last one counts)",
       "Start this packed file after extraction; the last \\fB\\-\\-run\\fR counts."},
      {{"--language"}, "de|en", K::Other, "de en", "the window's language (de)",
       "The window's language (default de)."},
      {{"--picture"}, "FILE", K::File, "",
       "the window's picture: PNG, JPEG or BMP, fitted into its 385x185\n"
       "box (default: a padlock in the design's tones)",
       "The window's picture: a PNG, JPEG or BMP file, stored as a 24-bit BMP. It is shrunk where\n"
       "it is larger than the window's 385\\(mu185 picture box, keeping its aspect ratio\n"
       "(sRGB-correct resampling), centred and padded to exactly the box's size in the design's\n"
       "lightest tone; transparency is laid over that tone. Anything else is refused before\n"
       "anything is written. Without it, sdfpack stores a padlock on a gradient of the design's\n"
       "tones."},
      {{"--picture-fit"}, "box|none", K::Other, "box none",
       "fitted into the box as above (box, the default), or its\n"
       "pixels as given (none)",
       "\\fBbox\\fR (the default) fits the picture as above; \\fBnone\\fR keeps its pixels as given\n"
       "(the window draws a smaller picture at the box's top right and stretches a larger one to\n"
       "the box)."},
      {{"--title"}, "TEXT", K::Other, "",
       "the window's top strip when it links nowhere (default: the\noutput's name without .exe)",
       "The text of the window's top strip when no link is given (default: the output's name\n"
       "without .exe)."},
      {{"--description"}, "FILE", K::File, "", "an .rtf document, or plain UTF-8 text",
       "An RTF document, or plain UTF-8 text made into one."},
      {{"--link-url"}, "URL", K::Other, "", "the top strip's address (default: about:blank)",
       "The link strip's address. Without it the strip leads to about:blank (an empty browser\n"
       "page: never a dead or foreign site) and shows the title."},
      {{"--link-caption"}, "TEXT", K::Other, "", "the top strip's text (default: the address, or the title)",
       "The link strip's caption; without it the strip shows the address, or without one the\n"
       "title."},
      {{"--notice"}, "TEXT", K::Other, "", "a Yes/No question shown before the window",
       "A Yes/No question shown before the window."},
      {{"--notice-file"}, "FILE", K::File, "", "the notice's bytes as they are (Windows-1252)",
       "The notice from a file, its bytes taken as Windows-1252."},
      {{"--colors"}, "FILE|initial", K::File, "initial",
       "'Name = value' lines over the default design; 'initial': the\n"
       "design record's initial colours instead of the default design",
       "Without it, sdfpack writes a calm design of greys and one blue. \\fIFILE\\fR holds\n"
       "\\fIName\\fR = \\fIvalue\\fR lines (colours 0x00BBGGRR, decimal or hexadecimal, \\fB#\\fR\n"
       "starts a comment) laid over that design; \\fBinitial\\fR writes the design record's\n"
       "initial colours instead. \\fBsdfx info\\fR lists the names."},
      {{"-0", "-1", "-2", "-3", "-4", "-5", "-6", "-7", "-8", "-9"}, "", K::None, "",
       "zlib's compression level (6); -0 stores every file as it is",
       "zlib's compression level (default 6); \\fB\\-0\\fR stores every file as it is. A file that\n"
       "does not shrink is stored whatever the level.",
       "-0 ... -9"},
      {{"--threads"}, "N", K::Other, "",
       "compress on N threads (default: one per processor); the file\nmade is the same for any N",
       "Compress on \\fIN\\fR threads (default: one per processor). The file made is the same for\n"
       "any \\fIN\\fR: large files are deflated in 1 MiB pieces joined into one zlib stream."},
      {{"--sign"}, "", K::None, "",
       "sign the output (Authenticode, through osslsigncode) with the\nkey of the options below",
       "Sign the output with Authenticode through osslsigncode, so that the signature covers the\n"
       "decryptor and the package together; with \\fB\\-\\-sign\\-pkcs12\\fR, or\n"
       "\\fB\\-\\-sign\\-cert\\fR and \\fB\\-\\-sign\\-key\\fR."},
      {{"--sign-pkcs12"}, "FILE", K::File, "", "a PKCS#12 file holding the key and certificate",
       "A PKCS#12 file holding the signing key and its certificate chain."},
      {{"--sign-password-file"}, "FILE", K::File, "",
       "the key's password (else asked on the terminal)",
       "The password of the PKCS#12 file or key, from \\fIFILE\\fR; else it is asked on the\n"
       "terminal and handed to the signer on its standard input, never on a command line."},
      {{"--sign-cert"}, "FILE", K::File, "", "a certificate (chain), with --sign-key",
       "A certificate (chain) in PEM, with \\fB\\-\\-sign\\-key\\fR."},
      {{"--sign-key"}, "FILE", K::File, "", "its key", "The key of \\fB\\-\\-sign\\-cert\\fR."},
      {{"--sign-description"}, "TEXT", K::Other, "", "shown by Windows with the signature",
       "A description Windows shows with the signature."},
      {{"--sign-url"}, "URL", K::Other, "", "shown by Windows with the signature",
       "An address Windows shows with the signature."},
      {{"--sign-timestamp"}, "URL", K::Other, "", "an RFC 3161 time-stamping service",
       "An RFC 3161 time-stamping service, so that the signature outlives the certificate."},
      {{"--sign-anyway"}, "", K::None, "",
       "sign with a certificate that has expired or is not for code\nsigning (refused otherwise)",
       "Sign with a certificate that has expired or is not for code signing, which is refused\n"
       "otherwise: no check would accept the file."},
      {{"--help"}, "", K::None, "", "print this help", "Print the help on standard output and exit 0."},
      {{"--version"}, "", K::None, "", "print the version",
       "Print the version on standard output and exit 0."},
  };
  // The kind cannot be derived from the placeholder: --generate-password shows [BITS] but has kind
  // None, and --colors is of kind File while also listing the word "initial". Rows without the
  // last field leave Shown empty, and the page then lists their spellings; the compression row
  // sets it, so ten switches appear as "-0 ... -9". When adding a row, put it where it should
  // appear on the page, since nothing here sorts the table, and keep the fields in order: several
  // neighbours are strings, so swapped ones would still compile.
  return table;
}

}  // namespace sdf::tools
