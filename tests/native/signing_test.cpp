// Signed SDF files as a user makes and checks them: sdfpack --sign through osslsigncode with a
// throw-away CA, sdfx verify and the readers on the signed file, and what sdfpack hands the
// signer (a stand-in signer first on PATH records it).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "package/body.h"
#include "package/package_end.h"
#include "package/pe_image.h"
#include "package/trailer.h"
#include "tests/support/decryptor_image.h"
#include "tests/support/package_builder.h"
#include "tests/support/stream_bytes.h"
#include "tests/support/temp_folder.h"

namespace sdf {
namespace {

namespace fs = std::filesystem;

const std::string kBin = SDF_BINARY_DIR "/tools";
const std::string kSdfpack = kBin + "/sdfpack/sdfpack";
const std::string kSdfx = kBin + "/sdfx/sdfx";

struct Shell {
  int Code = -1;
  std::string Out;  // standard output and error together
};

void Spill(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  test::WriteContents(path, bytes);
}

class Signing : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Sh(std::string("'") + SDF_SOURCE_DIR + "/tests/support/make_test_ca.sh' ca").Code, 0);
    Spill(Dir() / "decryptor.exe", test::DecryptorImage());
    Spill(Dir() / "pw.txt", "Kobalt-Nebel-Wiese-73\n");
    Spill(Dir() / "in" / "notes.txt", std::string(20000, 'n') + "end");
    Spill(Dir() / "in" / "sub" / "stored.bin", test::RandomBytes(3001, 5));  // does not shrink
  }

  fs::path Dir() const { return temp_.Path(); }

  // Runs a command line in Dir with no terminal on standard input.
  Shell Sh(const std::string& line) const {
    const std::string full =
        "cd '" + Dir().string() + "' && (" + line + ") </dev/null >sh.out 2>&1";
    const int status = std::system(full.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, test::ReadContents(Dir() / "sh.out")};
  }

  // The link caption makes the unsigned file's length no multiple of 8, so that the filler
  // has something to do.
  Shell Pack(const std::string& output, const std::string& options,
             const std::string& decryptor = "decryptor.exe") const {
    return Sh(kSdfpack + " --decryptor " + decryptor + " -o " + output +
              " --password-file pw.txt --link-caption abc " + options + " in");
  }

  Shell PackSigned(const std::string& output, const std::string& decryptor = "decryptor.exe") const {
    return Pack(output, "--sign --sign-pkcs12 ca/signer.p12 --sign-password-file ca/p12.pass",
                decryptor);
  }

  Shell Sdfx(const std::string& command, const std::string& file) const {
    return Sh(kSdfx + " " + command + " --password-file pw.txt " + file);
  }

  Shell Verify(const std::string& file, const std::string& ca = "ca/ca.pem") const {
    return Sh(kSdfx + " verify " + file + (ca.empty() ? "" : " --ca " + ca));
  }

  std::string Bytes(const std::string& name) const { return test::ReadContents(Dir() / name); }

  test::TempFolder temp_;
};

TEST_F(Signing, SignedPackageVerifiesAndReadsLikeTheUnsignedOne) {
  ASSERT_EQ(Pack("plain.exe", "").Code, 0);
  ASSERT_NE(Bytes("plain.exe").size() % 8, 0u);
  const Shell packed = PackSigned("signed.exe");
  ASSERT_EQ(packed.Code, 0) << packed.Out;
  EXPECT_EQ(Sh("osslsigncode verify -CAfile ca/ca.pem -in signed.exe").Code, 0);
  const Shell verified = Verify("signed.exe");
  EXPECT_EQ(verified.Code, 0) << verified.Out;
  EXPECT_NE(verified.Out.find("signer: CN=SDF Test Signer, O=Example Senders"), std::string::npos);
  EXPECT_NE(verified.Out.find("issuer: CN=SDF Test CA"), std::string::npos);
  EXPECT_NE(verified.Out.find("chain: verifies to"), std::string::npos);
  // Without a CA nothing says who signed: intact, but not valid.
  const Shell unchecked = Verify("signed.exe", "");
  EXPECT_EQ(unchecked.Code, 4) << unchecked.Out;
  EXPECT_NE(unchecked.Out.find("\nsignature intact, signer not verified: give --ca\n"),
            std::string::npos)
      << unchecked.Out;
  const Shell untrusted = Verify("signed.exe", "ca/other-ca.pem");
  EXPECT_EQ(untrusted.Code, 4) << untrusted.Out;

  // The filler puts the certificate table right at the package's end.
  auto stream = test::MemoryStreamOf(Bytes("signed.exe"));
  const auto layout = ReadPeSigningLayout(*stream);
  ASSERT_TRUE(layout && layout->TableValid);
  EXPECT_EQ(PackageEnd(*stream), static_cast<std::int32_t>(layout->TableOffset));

  for (const char* command : {"list", "test"}) {
    const Shell a = Sdfx(command, "plain.exe"), b = Sdfx(command, "signed.exe");
    EXPECT_EQ(b.Code, 0) << b.Out;
    EXPECT_EQ(a.Out, b.Out) << command;
  }
  ASSERT_EQ(Sdfx("extract", "signed.exe -o out").Code, 0);
  EXPECT_EQ(Bytes("out/in/notes.txt"), Bytes("in/notes.txt"));
  EXPECT_EQ(Bytes("out/in/sub/stored.bin"), Bytes("in/sub/stored.bin"));

  const Shell info = Sdfx("info", "signed.exe");
  EXPECT_NE(info.Out.find("signature: signed by CN=SDF Test Signer, O=Example Senders (issuer "
                          "CN=SDF Test CA), signature intact, signer not verified: give --ca\n"),
            std::string::npos)
      << info.Out;
  EXPECT_NE(Sdfx("info", "plain.exe").Out.find("signature: none"), std::string::npos);
}

// One changed byte anywhere in the signed range, a stored entry (which has no checksum of its
// own) included, breaks the signature; the fields the digest leaves out do not, and a security
// directory entry sent outside the file leaves the file unsigned.
TEST_F(Signing, OneChangedByteBreaksTheSignature) {
  ASSERT_EQ(PackSigned("signed.exe").Code, 0);
  const std::string file = Bytes("signed.exe");
  auto stream = test::MemoryStreamOf(file);
  const auto layout = ReadPeSigningLayout(*stream);
  ASSERT_TRUE(layout && layout->TableValid);
  TTrailerReader trailer(*stream);
  ASSERT_TRUE(trailer.CheckMagic());
  SdfDesign design = InitialDesign();
  trailer.ReadDesign(design);
  trailer.ReadPicture();
  trailer.ReadRichText();
  std::string text;
  trailer.ReadLinkUrl(text);
  trailer.ReadLinkCaption(text);
  trailer.ReadNotice();
  TBodyReader body(*stream, trailer.BodySizePosition());
  TBodyEntry entry;
  std::int32_t storedContents = -1;
  while (body.NextEntry(entry)) {
    if (!IsPacked(entry.Header)) storedContents = entry.ContentsPosition + 100;
  }
  ASSERT_GT(storedContents, 0);

  struct Case {
    const char* What;
    std::int32_t At;
    int Exit;
  };
  const Case cases[] = {
      {"the decryptor's code", 0x200, 4},
      {"the body's entry count", body.BodyStart(), 4},
      {"a stored entry's contents", storedContents, 4},
      {"the password digest", trailer.BodySizePosition() + 4, 4},
      {"the magic's last byte", trailer.PackageEnd() - 1, 4},
      {"the checksum field", layout->ChecksumPosition, 0},
      {"the table's offset in the directory entry", layout->SecurityEntryPosition + 1, 5},
  };
  for (const Case& c : cases) {
    std::string changed = file;
    changed[static_cast<std::size_t>(c.At)] ^= 0x01;
    Spill(Dir() / "changed.exe", changed);
    const Shell r = Verify("changed.exe");
    EXPECT_EQ(r.Code, c.Exit) << c.What << "\n" << r.Out;
  }
}

// Whoever re-signs a changed file does so intact, under any name they choose: only a trusted
// chain makes a signature valid, and every signature of the certificate table must hold. The
// signer's name is the signer's text and reaches the terminal escaped.
TEST_F(Signing, OnlyATrustedSignerOfEverySignatureIsValid) {
  ASSERT_EQ(Pack("plain.exe", "").Code, 0);
  ASSERT_EQ(Sh("osslsigncode sign -pkcs12 ca/signer.p12 -readpass ca/p12.pass -in plain.exe "
               "-out good.exe").Code, 0);
  ASSERT_EQ(Sh("osslsigncode sign -certs ca/self.pem -key ca/self.key -in plain.exe "
               "-out self.exe").Code, 0);
  // good.exe with self.exe's signature as a second entry of its table (both sign the same
  // bytes, so only the table and its size in the directory differ).
  const std::string good = Bytes("good.exe"), self = Bytes("self.exe");
  auto goodStream = test::MemoryStreamOf(good), selfStream = test::MemoryStreamOf(self);
  const auto goodLayout = ReadPeSigningLayout(*goodStream);
  const auto selfLayout = ReadPeSigningLayout(*selfStream);
  ASSERT_TRUE(goodLayout && goodLayout->TableValid && selfLayout && selfLayout->TableValid);
  const auto tableOf = [](const std::string& file, const TPeSigningLayout& layout) {
    return file.substr(layout.TableOffset, layout.TableSize);
  };
  const auto withSecond = [&](const std::string& second) {
    std::string file = good + second;
    const std::uint32_t size = goodLayout->TableSize + static_cast<std::uint32_t>(second.size());
    for (int i = 0; i < 4; ++i) {
      file[goodLayout->SecurityEntryPosition + 4 + i] = static_cast<char>(size >> (8 * i));
    }
    return file;
  };
  Spill(Dir() / "two.exe", withSecond(tableOf(self, *selfLayout)));
  std::string junk = std::string("\x10\0\0\0\0\x02\x02\0", 8) + "garbage!";
  Spill(Dir() / "junk.exe", withSecond(junk));

  const struct {
    const char* what;
    const char* file;
    const char* ca;
    int code;
    const char* says;
  } cases[] = {
      {"the CA's signer", "good.exe", "ca/ca.pem", 0, "\nvalid\n"},
      {"the CA's signer, no CA given", "good.exe", "", 4, "signer not verified: give --ca"},
      {"a self-signed signer", "self.exe", "", 4, "signer not verified: give --ca"},
      {"a self-signed signer, the CA given", "self.exe", "ca/ca.pem", 4, "does not verify"},
      {"a second signature by anyone", "two.exe", "ca/ca.pem", 4, "signature 2"},
      {"a second entry that is no signature", "junk.exe", "", 4, "signature 2"},
  };
  for (const auto& c : cases) {
    const Shell r = Verify(c.file, c.ca);
    EXPECT_EQ(r.Code, c.code) << c.what << "\n" << r.Out;
    EXPECT_NE(r.Out.find(c.says), std::string::npos) << c.what << "\n" << r.Out;
    const Shell peer = Sh(std::string("osslsigncode verify ") + (*c.ca ? "-CAfile ca/ca.pem " : "") +
                          "-in " + c.file);
    if (*c.ca) {
      EXPECT_EQ(peer.Code == 0, c.code == 0) << c.what << ": osslsigncode\n" << peer.Out;
    }
  }
  for (const std::string& out : {Verify("self.exe", "").Out, Sdfx("info", "self.exe").Out}) {
    EXPECT_NE(out.find("CN=Evil \\302\\2332J"), std::string::npos) << out;
    EXPECT_EQ(out.find("\x1b"), std::string::npos) << out;
    EXPECT_EQ(out.find("\xc2\x9b"), std::string::npos) << out;
  }
}

// A certificate whose signatures no check accepts is refused before anything is signed,
// unless the sender insists.
TEST_F(Signing, CertificatesUnfitForCodeSigningAreRefused) {
  const std::string pack = kSdfpack + " --decryptor decryptor.exe --password-file pw.txt ";
  const struct {
    const char* what;
    const char* p12;
    const char* says;
  } cases[] = {
      {"an expired certificate", "ca/expired.p12", "the certificate has expired"},
      {"a certificate for servers", "ca/server.p12", "not for code signing"},
  };
  for (const auto& c : cases) {
    const std::string sign = std::string("--sign --sign-pkcs12 ") + c.p12 +
                             " --sign-password-file ca/p12.pass ";
    fs::remove(Dir() / "out.exe");
    const Shell refused = Sh(pack + "-o out.exe " + sign + "in");
    EXPECT_EQ(refused.Code, 1) << c.what << "\n" << refused.Out;
    EXPECT_NE(refused.Out.find(c.says), std::string::npos) << c.what << "\n" << refused.Out;
    EXPECT_FALSE(fs::exists(Dir() / "out.exe")) << c.what;
    const Shell anyway = Sh(pack + "-o out.exe " + sign + "--sign-anyway in");
    EXPECT_EQ(anyway.Code, 0) << c.what << "\n" << anyway.Out;
    EXPECT_NE(anyway.Out.find(c.says), std::string::npos) << c.what << "\n" << anyway.Out;
    EXPECT_EQ(Verify("out.exe").Code, 4) << c.what;
  }
  const Shell cert = Sh(pack + "-o pair.exe --sign --sign-cert ca/expired.pem --sign-key "
                               "ca/expired.key in");
  EXPECT_EQ(cert.Code, 1) << cert.Out;
  EXPECT_NE(cert.Out.find("the certificate has expired"), std::string::npos) << cert.Out;
}

TEST_F(Signing, UnsignedFilesExitFive) {
  ASSERT_EQ(Pack("plain.exe", "").Code, 0);
  const Shell r = Verify("plain.exe");
  EXPECT_EQ(r.Code, 5) << r.Out;
  EXPECT_NE(r.Out.find("not signed"), std::string::npos);
  Spill(Dir() / "text.txt", "no program at all");
  EXPECT_EQ(Verify("text.txt").Code, 5);
}

// Made without the filler and signed by the signing tool itself, the table follows zero
// padding: the readers still find the package in front of it.
TEST_F(Signing, PackageSignedWithoutTheFillerStillOpens) {
  ASSERT_EQ(Pack("plain.exe", "").Code, 0);
  ASSERT_NE(Bytes("plain.exe").size() % 8, 0u);
  ASSERT_EQ(Sh("osslsigncode sign -pkcs12 ca/signer.p12 -readpass ca/p12.pass -in plain.exe "
               "-out signed.exe").Code, 0);
  EXPECT_EQ(Verify("signed.exe").Code, 0);
  EXPECT_EQ(Sh("osslsigncode verify -CAfile ca/ca.pem -in signed.exe").Code, 0);
  const Shell list = Sdfx("list", "signed.exe");
  EXPECT_EQ(list.Code, 0) << list.Out;
  EXPECT_EQ(list.Out, Sdfx("list", "plain.exe").Out);
  ASSERT_EQ(Sdfx("extract", "signed.exe -o out").Code, 0);
  EXPECT_EQ(Bytes("out/in/sub/stored.bin"), Bytes("in/sub/stored.bin"));
}

// A decryptor that is signed itself loses its signature before a package is appended: the
// result carries one signature, over the whole file, or none.
TEST_F(Signing, SignedDecryptorLosesItsOwnSignature) {
  ASSERT_EQ(Sh("osslsigncode sign -certs ca/signer.pem -key ca/signer.key -in decryptor.exe "
               "-out signed-decryptor.exe").Code, 0);
  const std::string decryptor = Bytes("signed-decryptor.exe");
  auto stream = test::MemoryStreamOf(decryptor);
  const auto own = ReadPeSigningLayout(*stream);
  ASSERT_TRUE(own && own->TableValid);

  ASSERT_EQ(Pack("plain.exe", "", "signed-decryptor.exe").Code, 0);
  const std::string plain = Bytes("plain.exe");
  auto plainStream = test::MemoryStreamOf(plain);
  const auto layout = ReadPeSigningLayout(*plainStream);
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->TableOffset, 0u);
  EXPECT_EQ(layout->TableSize, 0u);
  EXPECT_EQ(plain.compare(0x200, own->TableOffset - 0x200, decryptor, 0x200, own->TableOffset - 0x200), 0);
  EXPECT_EQ(Verify("plain.exe").Code, 5);
  EXPECT_EQ(Sdfx("list", "plain.exe").Code, 0);

  ASSERT_EQ(PackSigned("signed.exe", "signed-decryptor.exe").Code, 0);
  EXPECT_EQ(Verify("signed.exe").Code, 0);
  EXPECT_EQ(Sdfx("test", "signed.exe").Code, 0);
}

// With no password file the PKCS#12 password is asked at the terminal (script(1) gives the
// command one) and handed to the real signer on its standard input.
TEST_F(Signing, PasswordTypedAtTheTerminalReachesTheSigner) {
  const Shell r = Sh("printf 'p12-Passw0rd\\n' | script -qec \"" + kSdfpack +
                     " --decryptor decryptor.exe -o signed.exe --password-file pw.txt"
                     " --sign --sign-pkcs12 ca/signer.p12 in\" /dev/null");
  ASSERT_EQ(r.Code, 0) << r.Out;
  EXPECT_NE(r.Out.find("password of ca/signer.p12: "), std::string::npos) << r.Out;
  EXPECT_EQ(Verify("signed.exe").Code, 0);
}

// Every option reaches the signer as one argument of its own, through no shell.
// A signal while the signer runs: a Ctrl+C reaches the signer too, which fails; a SIGTERM for
// sdfpack alone lets it finish. Either way the run ends as interrupted, with nothing left
// beside the output and the older output as it was.
TEST_F(Signing, ASignalWhileSigningLeavesNothingBehind) {
  const struct {
    const char* Signal;
    const char* SignerEnds;
    int Code;
  } cases[] = {{"INT", "exit 1", 130}, {"TERM", "cp \"$in\" \"$out\"", 143}};
  for (const auto& c : cases) {
    Spill(Dir() / "out.exe", "an older output");
    Spill(Dir() / "bin" / "osslsigncode",
          std::string("#!/bin/sh\n"
                      "while [ $# -gt 0 ]; do\n"
                      "  case $1 in -in) in=$2 ;; -out) out=$2 ;; esac\n"
                      "  shift\n"
                      "done\n"
                      "kill -") + c.Signal + " $PPID\n" + c.SignerEnds + "\n");
    fs::permissions(Dir() / "bin" / "osslsigncode", fs::perms::owner_all);
    const Shell r = Sh("PATH=\"$PWD/bin:$PATH\" " + kSdfpack +
                       " --decryptor decryptor.exe -o out.exe --overwrite --password-file pw.txt"
                       " --sign --sign-cert c.pem --sign-key k.pem in");
    EXPECT_EQ(r.Code, c.Code) << c.Signal << "\n" << r.Out;
    EXPECT_NE(r.Out.find(std::string("sdfpack: interrupted by SIG") + c.Signal + ": out.exe not written"),
              std::string::npos)
        << r.Out;
    EXPECT_EQ(Bytes("out.exe"), "an older output") << c.Signal;
    for (const auto& item : fs::directory_iterator(Dir())) {
      EXPECT_NE(item.path().filename().string().rfind(".sdfpack-", 0), 0u) << item.path();
    }
  }
}

TEST_F(Signing, OptionsReachTheSignerAsArguments) {
  Spill(Dir() / "bin" / "osslsigncode",
        "#!/bin/sh\n"
        "printf '%s\\n' \"$@\" >signer.args\n"
        "cat >signer.stdin\n"
        "while [ $# -gt 0 ]; do\n"
        "  case $1 in -in) in=$2 ;; -out) out=$2 ;; esac\n"
        "  shift\n"
        "done\n"
        "cp \"$in\" \"$out\"\n");
  fs::permissions(Dir() / "bin" / "osslsigncode", fs::perms::owner_all);
  const std::string path = "PATH=\"$PWD/bin:$PATH\" ";
  const Shell r = Sh(path + kSdfpack +
                     " --decryptor decryptor.exe -o out.exe --password-file pw.txt --sign"
                     " --link-caption abc"
                     " --sign-cert c.pem --sign-key k.pem --sign-description 'Q1 report; $(touch pwned)'"
                     " --sign-url https://example.org/ --sign-timestamp http://tsa.example/ in");
  ASSERT_EQ(r.Code, 0) << r.Out;
  const std::string args = Bytes("signer.args");
  for (const char* expected :
       {"sign\n-certs\nc.pem\n-key\nk.pem\n-h\nsha256\n", "-n\nQ1 report; $(touch pwned)\n",
        "-i\nhttps://example.org/\n", "-ts\nhttp://tsa.example/\n"}) {
    EXPECT_NE(args.find(expected), std::string::npos) << expected << " in\n" << args;
  }
  EXPECT_FALSE(fs::exists(Dir() / "pwned"));
  EXPECT_EQ(Bytes("signer.stdin"), "");
  // What was signed is the whole package file, its length a multiple of 8.
  EXPECT_EQ(Bytes("out.exe").size() % 8, 0u);
  EXPECT_EQ(Sdfx("test", "out.exe").Code, 0);
  // No side file stays beside the output.
  std::vector<std::string> left;
  for (const auto& item : fs::directory_iterator(Dir())) left.push_back(item.path().filename());
  for (const std::string& name : left) EXPECT_NE(name.rfind(".sdfpack-", 0), 0u) << name;

  ASSERT_EQ(Sh(path + kSdfpack + " --decryptor decryptor.exe -o out.exe --overwrite --password-file pw.txt"
                    " --sign --sign-pkcs12 my.p12 --sign-password-file p12.txt in").Code, 0);
  EXPECT_NE(Bytes("signer.args").find("-pkcs12\nmy.p12\n-readpass\np12.txt\n"), std::string::npos);
}

TEST_F(Signing, RefusalsNameTheCauseAndLeaveNoOutput) {
  Spill(Dir() / "out.exe", "an older output");
  struct Case {
    const char* What;
    std::string Line;
    const char* Says;
  };
  // Even a run that may replace the older output leaves it as it was when it fails.
  const std::string pack =
      kSdfpack + " --decryptor decryptor.exe -o out.exe --overwrite --password-file pw.txt ";
  const Case cases[] = {
      {"no signer installed", "PATH=/nonexistent " + pack + "--sign --sign-pkcs12 ca/signer.p12 in",
       "apt-get install osslsigncode"},
      {"no key", pack + "--sign in", "--sign needs either --sign-pkcs12"},
      {"both kinds of key", pack + "--sign --sign-pkcs12 a --sign-cert b --sign-key c in",
       "--sign needs either"},
      {"a certificate without its key", pack + "--sign --sign-cert b in", "go together"},
      {"a signing option without --sign", pack + "--sign-pkcs12 ca/signer.p12 in", "need --sign"},
      {"no terminal for the PKCS#12 password", pack + "--sign --sign-pkcs12 ca/signer.p12 in",
       "--sign-password-file"},
      {"a wrong PKCS#12 password",
       pack + "--sign --sign-pkcs12 ca/signer.p12 --sign-password-file pw.txt in",
       "osslsigncode failed"},
  };
  for (const Case& c : cases) {
    const Shell r = Sh(c.Line);
    EXPECT_EQ(r.Code, 1) << c.What << "\n" << r.Out;
    EXPECT_NE(r.Out.find(c.Says), std::string::npos) << c.What << "\n" << r.Out;
    EXPECT_EQ(Bytes("out.exe"), "an older output") << c.What;
  }
  for (const auto& item : fs::directory_iterator(Dir())) {
    EXPECT_NE(item.path().filename().string().rfind(".sdfpack-", 0), 0u) << item.path();
  }
}

// The README's two commands, word for word, in a folder laid out as they expect: the PKCS#12
// password typed at a terminal, the decryptor where the build puts it.
TEST_F(Signing, TheReadmeCommandsSignAndVerify) {
  const std::string readme = test::ReadContents(fs::path(SDF_SOURCE_DIR) / "README.md");
  const std::size_t section = readme.find("## Signed SDF files");
  ASSERT_NE(section, std::string::npos);
  std::vector<std::string> commands;
  std::string command;
  for (std::size_t at = readme.find("\n    ", section); commands.size() < 2;
       at = readme.find("\n    ", at + 1)) {
    ASSERT_NE(at, std::string::npos);
    std::string line = readme.substr(at + 5, readme.find('\n', at + 1) - at - 5);
    line = line.substr(0, line.find("  #"));
    const bool continued = !line.empty() && line.back() == '\\';
    command += continued ? line.substr(0, line.size() - 1) : line;
    if (!continued) commands.push_back(command), command.clear();
  }
  ASSERT_EQ(commands[0].rfind("sdfpack ", 0), 0u) << commands[0];
  ASSERT_EQ(commands[1].rfind("sdfx verify ", 0), 0u) << commands[1];

  Spill(Dir() / "build" / "windows" / "app" / "sdfdecrypt.exe", test::DecryptorImage());
  fs::copy_file(Dir() / "ca" / "signer.p12", Dir() / "signer.p12");
  fs::copy_file(Dir() / "ca" / "ca.pem", Dir() / "my-ca.pem");
  Spill(Dir() / "docs" / "q3.txt", "figures");
  const std::string path = "PATH=\"" + kBin + "/sdfpack:" + kBin + "/sdfx:$PATH\" ";
  const Shell made = Sh("printf 'p12-Passw0rd\\n' | " + path + "script -qec '" + commands[0] +
                        "' /dev/null");
  ASSERT_EQ(made.Code, 0) << commands[0] << "\n" << made.Out;
  const Shell verified = Sh(path + commands[1]);
  EXPECT_EQ(verified.Code, 0) << commands[1] << "\n" << verified.Out;
  EXPECT_NE(Sdfx("list", "Report.exe").Out.find("C:\\docs\\q3.txt"), std::string::npos);
}

}  // namespace
}  // namespace sdf
