/*
 * Opens a package, checks its password, lists its entries and saves one of them, or several as a
 * zip, from stored bytes the caller feeds in. The order is Open, Unlock, BeginSave, the feeding
 * calls, EndSave; they hand on trailer_, then key_ and entries_, then save_. Fed bytes go through
 * Feed to the current entry's decoder and on to the output or zip, while Consume counts stored
 * bytes and moves to the next entry. Failures travel as exceptions to Guarded, which turns them
 * into JSON answers.
 */
#include "web/glue/reader.h"

#include <algorithm>
#include <ctime>
#include <new>
#include <stdexcept>

#include "crypto/password.h"
#include "crypto/secret.h"
#include "extract/name_clashes.h"
#include "extract/paths.h"
#include "package/no_package.h"
#include "os/text_1252.h"
#include "package/failure.h"
#include "streams/zlib_stream.h"
#include "web/glue/entry_decoder.h"
#include "web/glue/json.h"
#include "web/glue/rtf_text.h"
#include "web/glue/zip_writer.h"

namespace sdf::web {
namespace {

// Kind is the word put under "error" in the answer. It is kept as a bare pointer, so it must
// outlive the exception, as the string literals passed here do.
class EReaderFailure : public std::runtime_error {
 public:
  EReaderFailure(const char* kind, const std::string& detail)
      : std::runtime_error(detail), Kind(kind) {}
  const char* Kind;
};

std::string Failure(const char* kind, const std::string& detail) {
  return TJsonObject().Add("ok", false).Add("error", kind).Add("detail", detail).Text();
}

std::string Utf8(const std::string& text1252) { return os::Utf8FromWindows1252(text1252); }

// A browser shows a whole BMP file ("BM" first). The window also takes the bitmap without its
// file header; the page leaves such a picture out, and one the browser cannot decode.
std::string AsBmpFile(const std::string& picture) {
  return picture.compare(0, 2, "BM") == 0 ? picture : std::string();
}

// [[[text, style], ...], ...]: the paragraphs of the description, their runs in UTF-8.
std::string DescriptionJson(const std::string& richText) {
  std::string json = "[";
  for (const TRichParagraph& paragraph : RtfToParagraphs(richText)) {
    json += json.size() > 1 ? ",[" : "[";
    for (const TRichRun& run : paragraph) {
      // A finished run ends in ']', so only the first run after the paragraph's own '[' goes
      // without a comma.
      if (json.back() != '[') json += ',';
      json += "[" + JsonString(Utf8(run.Text)) + "," + std::to_string(run.Style) + "]";
    }
    json += "]";
  }
  return json + "]";
}

// Where an entry lands in the zip: the output path below an empty destination, with '/'.
std::string ZipPathOf(const std::string& name) {
  std::string path = OutputPath("", name).substr(1);
  std::replace(path.begin(), path.end(), '\\', '/');
  return Utf8(path);
}

// Hours from bit 11, minutes from bit 5, seconds halved to fit five bits: 13:45:31 gives 26624 +
// 1440 + 15 = 28079, which reads back as 13:45:30.
std::uint16_t DosTime(const std::tm& t) {
  return static_cast<std::uint16_t>((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
}
// DOS years count from 1980, tm_year from 1900, and tm_mon starts at 0: tm_year 124, tm_mon 2,
// tm_mday 5 gives (44 << 9) + (3 << 5) + 5 = 22629. The year field cannot go below 0.
std::uint16_t DosDate(const std::tm& t) {
  const int year = std::max(0, t.tm_year - 80);
  return static_cast<std::uint16_t>((year << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
}

}  // namespace

TPackageReader::TPackageReader(const std::string& hostName)
    : file_(std::make_unique<TFileStream>(hostName, os::AccessRead | os::ShareDenyNone)) {}

// Returns the step's own answer, or a failure answer for the exception types caught here; other
// types pass through to the caller. An EFailure that is not damage is told as a write failure.
template <typename Step>
std::string TPackageReader::Guarded(Step step) {
  try {
    return step();
  } catch (const EReaderFailure& e) {
    return Failure(e.Kind, e.what());
  } catch (const EFailure& e) {
    return Failure(e.Kind() == FailureKind::Damaged ? "damaged" : "cannotWrite", e.what());
  } catch (const EDecompressionError& e) {
    return Failure("damaged", std::string("damaged package: compressed block: ") + e.what());
  } catch (const EAESError& e) {
    return Failure("damaged", std::string("damaged package: ") + e.what());
  } catch (const EReadError& e) {
    return Failure("cannotRead", std::string("the file cannot be read: ") + e.what());
  } catch (const std::bad_alloc&) {
    return Failure("memory", "out of memory");
  }
}

std::string TPackageReader::Open() {
  return Guarded([&] {
    if (!static_cast<THandleStream&>(*file_).IsOpen()) {
      throw EReaderFailure("cannotRead", "the file cannot be read");
    }
    trailer_ = std::make_unique<TTrailerReader>(*file_);
    TPackageTrailer trailer;
    const TrailerRead read = trailer_->ReadTrailer(trailer, TrailerBlocks::Inflate);
    if (read == TrailerRead::NoMagic) {
      if (WhyNoPackage(*file_) == NoPackage::Incomplete) {
        throw EReaderFailure("incomplete", "damaged or incomplete SDF file");
      }
      throw EReaderFailure("notPackage", "the file holds no package");
    }
    // The magic with no room for the design record before it is a package's end, cut.
    if (read == TrailerRead::NoDesign) {
      throw EReaderFailure("incomplete", "damaged or incomplete SDF file");
    }
    picture_ = AsBmpFile(trailer.Picture);
    // Kept because Open and Unlock each start a new TBodyReader from this position.
    bodySizePosition_ = trailer_->BodySizePosition();
    TBodyReader body(*file_, bodySizePosition_);

    TJsonObject info;
    info.Add("ok", true)
        .Add("setup", trailer.InstallMode)
        .Add("language", static_cast<std::int32_t>(trailer.Design.Language))
        .Add("picture", static_cast<std::int64_t>(picture_.size()))
        .AddRaw("description", DescriptionJson(trailer.RichText))
        .Add("entries", std::max(body.EntryCount(), 0))
        .Add("bodySize", body.BodySize());
    // The optional texts are left out when absent, so the page can tell a missing text from an
    // empty one.
    if (trailer.LinkUrl) info.Add("linkUrl", Utf8(*trailer.LinkUrl));
    if (trailer.LinkCaption) info.Add("linkCaption", Utf8(*trailer.LinkCaption));
    if (trailer.Notice) info.Add("notice", Utf8(*trailer.Notice));
    return info.Text();
  });
}

// The password goes from UTF-8 to Windows-1252, through UnescapePassword and into the trailer's
// check. The entries are then read with the key found, their names decoded and their clashes
// marked.
std::string TPackageReader::Unlock(const std::string& typedUtf8) {
  return Guarded([&] {
    if (!trailer_) throw EReaderFailure("notPackage", "no package is open");
    std::string typed, decoded;
    // Declared after the strings, so these are destroyed before them, also when the throw below
    // leaves the function.
    TWipeOnExit forgetTyped(typed), forgetDecoded(decoded);
    // A character that Windows-1252 cannot hold could never have been typed into the window.
    std::optional<TUnlockedPackage> unlocked;
    // The order matters: each step fills what the next one reads, and a failure in any of them
    // gives the same answer.
    if (!os::Windows1252FromUtf8(typedUtf8, typed) || UnescapePassword(typed, decoded) < 0 ||
        !(unlocked = trailer_->Unlock(decoded))) {
      throw EReaderFailure("wrongPassword", "wrong password");
    }
    const AesKey256& key = unlocked->Key;
    std::vector<TEntry> entries;
    TBodyReader body(*file_, bodySizePosition_);
    TBodyEntry bodyEntry;
    while (body.NextEntry(bodyEntry)) {
      TEntry entry{bodyEntry, DecodeEntryName(bodyEntry.NameBlock, key), {}, false};
      // An unsafe name leaves ZipPath empty, and that empty path is what marks the entry as unsafe
      // from here on.
      if (IsSafeStoredName(entry.Name)) entry.ZipPath = ZipPathOf(entry.Name);
      entries.push_back(std::move(entry));
    }
    std::vector<std::string> paths;
    for (const TEntry& e : entries) {
      // An unsafe entry still gets its empty slot, so that the indexes in clashes match those in
      // entries.
      paths.push_back(e.ZipPath.empty() ? std::string() : OutputPath("", e.Name).substr(1));
    }
    const TNameClashes clashes = FindNameClashes(paths);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      // The later of two entries on one file wins, as in the window; a file and a folder of
      // one name cannot stand side by side in the zip, nor on a disk.
      entries[i].Replaced = clashes.NextSame[i] != TNameClashes::None;
      entries[i].FolderClash = clashes.Below[i] != TNameClashes::None;
    }
    // Set only once the whole body has been read: a failure on the way leaves key_ and entries_ as
    // they were.
    key_ = key;
    entries_ = std::move(entries);

    return TJsonObject().Add("ok", true).Add("entries", static_cast<std::int64_t>(entries_.size())).Text();
  });
}

std::string TPackageReader::Entries(std::int32_t first, std::int32_t count) const {
  std::string list = "[";
  const auto begin = static_cast<std::size_t>(std::max(first, 0));
  // With 10 entries, first 8 and count 5 list entries 8 and 9; first 12 lists nothing. Negative
  // arguments count as 0.
  const std::size_t end = std::min(entries_.size(), begin + static_cast<std::size_t>(std::max(count, 0)));
  for (std::size_t i = begin; i < end; ++i) {
    const TEntry& e = entries_[i];
    if (list.size() > 1) list += ',';
    list += TJsonObject()
                .Add("name", Utf8(e.Name))
                .Add("path", e.ZipPath)
                .Add("size", e.Body.Header.UnpackedSize)
                .Add("packed", IsPacked(e.Body.Header))
                .Add("run", e.Body.Header.RunAfterExtract != 0)
                .Add("safe", !e.ZipPath.empty())
                .Add("replaced", e.Replaced)
                .Add("clash", e.FolderClash)
                .Text();
  }
  return list + "]";
}

// The state of one save, held in save_ from BeginSave to EndSave. Out is only referred to, so the
// caller's stream must outlive the feeding and EndSave.
struct TPackageReader::TSaveJob {
  TSaveJob(TStream& out, const TSaveProgress& progress) : Out(out), Progress(progress) {}
  TStream& Out;
  TSaveProgress Progress;
  // These point into entries_, which must stay unchanged as long as the job is in use.
  std::vector<const TEntry*> Order;  // the entries saved, each with its stored range
  std::size_t Current = 0;           // the entry the next pushed byte belongs to
  std::int64_t Consumed = 0;         // of its stored bytes
  std::unique_ptr<TEntryDecoder> Decoder;
  std::unique_ptr<TZipWriter> Zip;
  AesDecryptionSchedule Schedule;
  AesBlock Chain{};
  std::vector<std::uint8_t> Plain;  // cipher text decrypted here
  std::string Failure;              // the answer once the save has failed
  std::int64_t Done = 0, Total = 0;
  // An open array, to which EndSave adds the closing bracket.
  std::string Skipped = "[";
};

TPackageReader::~TPackageReader() = default;

// The readers' damage, named with the entry it was found in.
template <typename Step>
void TPackageReader::WithEntryName(const TEntry& entry, Step step) {
  try {
    step();
  } catch (const EFailure& e) {
    // Other kinds pass unchanged, so that Guarded still tells a write failure from damage.
    if (e.Kind() != FailureKind::Damaged) throw;
    throw EReaderFailure("damaged", Utf8(entry.Name) + ": " + e.what());
  }
}

// The entry at Current gets its decoder (and its zip member); those without contents end at
// once, so that Current always names one still to be fed, or none is left.
void TPackageReader::StartEntry() {
  TSaveJob& job = *save_;
  while (job.Current < job.Order.size()) {
    const TEntry& entry = *job.Order[job.Current];
    if (job.Zip) job.Zip->BeginMember(entry.ZipPath);
    job.Decoder = std::make_unique<TEntryDecoder>(entry.Body.Header, job.Zip ? job.Zip->Member() : job.Out);
    job.Consumed = 0;
    // The CBC chain starts afresh with the entry; one left over from the entry before would garble
    // the first 16 bytes.
    job.Chain = AesBlock{};
    // An entry with nothing stored gets no feeding call that could end it, so it is finished here.
    // Finish still raises if its stated size is above 0.
    if (entry.Body.Header.StoredSize > 0) return;
    EndEntry();
  }
}

void TPackageReader::EndEntry() {
  TSaveJob& job = *save_;
  // Checked first, so that on damage Current still names this entry and its zip member is not
  // closed.
  job.Decoder->Finish();
  job.Decoder.reset();
  if (job.Zip) job.Zip->EndMember();
  ++job.Current;
}

std::string TPackageReader::BeginSave(int index, TStream& out, const TSaveProgress& progress) {
  // An earlier save is dropped even if this one is refused below; Feed then answers false and
  // EndSave reports no save in progress.
  save_.reset();
  return Guarded([&] {
    if (!key_) throw EReaderFailure("wrongPassword", "the package is locked");
    auto job = std::make_unique<TSaveJob>(out, progress);
    if (index >= 0) {
      if (static_cast<std::size_t>(index) >= entries_.size()) throw EReaderFailure("notPackage", "no such entry");
      const TEntry& entry = entries_[static_cast<std::size_t>(index)];
      // Saved alone, an entry needs only a safe name: one marked Replaced or FolderClash is still
      // accepted.
      if (entry.ZipPath.empty()) throw EReaderFailure("unsafeName", Utf8(entry.Name));
      job->Order.push_back(&entry);
    } else {
      const std::time_t now = std::time(nullptr);
      const std::tm local = *std::localtime(&now);
      job->Zip = std::make_unique<TZipWriter>(out, DosTime(local), DosDate(local));
      for (const TEntry& e : entries_) {
        // An entry left out is listed as skipped unless it is marked Replaced, since a later entry
        // then has its path.
        if (e.InZip()) job->Order.push_back(&e);
        else if (!e.Replaced) job->Skipped += (job->Skipped.size() > 1 ? "," : "") + JsonString(Utf8(e.Name));
      }
    }
    std::string parts = "[";
    for (const TEntry* e : job->Order) {
      job->Total += e->Body.Header.StoredSize;
      // Nothing has to be fetched for such an entry; StartEntry finishes it without a push.
      if (e->Body.Header.StoredSize == 0) continue;
      if (parts.size() > 1) parts += ',';
      const SdfEntryHeader& h = e->Body.Header;
      // Position, stored size, packed size or -1 if not packed, unpacked size: a stored file of 20
      // bytes, padded to 32 at position 1000, gives [1000,32,-1,20].
      parts += "[" + std::to_string(e->Body.ContentsPosition) + "," + std::to_string(h.StoredSize) +
               "," + std::to_string(IsPacked(h) ? h.PackedSize : -1) + "," +
               std::to_string(h.UnpackedSize) + "]";
    }
    AesExpandDecryptionKey(*key_, job->Schedule);
    // Must come before StartEntry, which works on *save_.
    save_ = std::move(job);
    // Guarded a second time, so that a failure here is also kept in the job: later feeding is then
    // refused and EndSave repeats the answer.
    const std::string begun = Guarded([&] {
      StartEntry();
      return std::string();
    });
    if (!begun.empty()) {
      save_->Failure = begun;
      return begun;
    }
    return TJsonObject().Add("ok", true).AddRaw("parts", parts + "]").Text();
  });
}

// One feeding of the save: after a failure nothing more is looked at.
template <typename Step>
bool TPackageReader::Feed(Step step) {
  if (!save_ || !save_->Failure.empty()) return false;
  TSaveJob& job = *save_;
  // An empty string stands for success. A failure is kept for EndSave, because the caller gets
  // only false.
  const std::string failed = Guarded([&] {
    // Checked before the step runs, because the steps index Order with Current.
    if (job.Current >= job.Order.size()) throw PackageDamage("more contents than the entries hold");
    step(job);
    job.Progress(job.Done, job.Total);
    return std::string();
  });
  if (failed.empty()) return true;
  job.Failure = failed;
  return false;
}

bool TPackageReader::PushSave(const std::uint8_t* bytes, std::size_t count, TPiece kind) {
  return Feed([&](TSaveJob& job) {
    // Inflated bytes say nothing about how many stored bytes they came from, so no count moves
    // here. SkipSave reports those, and as its last one ends the entry, all output must be pushed
    // before it.
    if (kind == TPiece::Inflated) {
      WithEntryName(*job.Order[job.Current], [&] { job.Decoder->PushDecoded(bytes, count); });
      return;
    }
    // One push may run over the end of an entry: with 16 bytes left in it, a push of 48 gives it
    // 16 and offers the other 32 to the next.
    while (count > 0) {
      if (job.Current >= job.Order.size()) throw PackageDamage("more contents than the entries hold");
      const TEntry& entry = *job.Order[job.Current];
      const std::int64_t left = entry.Body.Header.StoredSize - job.Consumed;
      const auto take = static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(count)));
      const std::uint8_t* piece = bytes;
      if (kind == TPiece::Cipher) {
        // Only whole blocks can be decrypted: 40 bytes pushed with 100 left in the entry raise
        // this. Chain links a push to the one before, so an entry may come in several pieces.
        if (take % 16 != 0) throw PackageDamage("contents truncated");
        job.Plain.resize(take);
        AesDecryptCbc(job.Schedule, bytes, job.Plain.data(), take / 16, job.Chain);
        piece = job.Plain.data();
      }
      WithEntryName(entry, [&] {
        // Push goes first, since Consume may end the entry and replace its decoder.
        job.Decoder->Push(piece, take);
        Consume(take);
      });
      bytes += take;
      count -= take;
    }
  });
}

// Counts stored bytes whose output came by another way. Unlike PushSave it may not run past the
// current entry, and if the output pushed falls short, Finish raises at the entry's end.
bool TPackageReader::SkipSave(std::size_t count) {
  return Feed([&](TSaveJob& job) {
    const TEntry& entry = *job.Order[job.Current];
    if (static_cast<std::int64_t>(count) > entry.Body.Header.StoredSize - job.Consumed) {
      throw PackageDamage("more contents than the entry holds");
    }
    WithEntryName(entry, [&] { Consume(count); });
  });
}

bool TPackageReader::PushChecked(const std::uint8_t* bytes, std::size_t count, std::uint32_t crc) {
  return Feed([&](TSaveJob& job) {
    const TEntry& entry = *job.Order[job.Current];
    // A checked entry comes whole, so none of its stored bytes may have been counted yet.
    if (job.Consumed != 0) throw EReaderFailure("failed", "an entry was fed in two ways");
    // Has to be told before Consume below, which ends the zip member.
    if (job.Zip) job.Zip->KnownChecksum(crc);
    WithEntryName(entry, [&] {
      job.Decoder->PushDecoded(bytes, count);
      // Counts the entire stored size at once, which ends the entry and starts the next.
      Consume(static_cast<std::size_t>(entry.Body.Header.StoredSize));
    });
  });
}

// count stored bytes of the current entry are done with; the entry ends with its last.
void TPackageReader::Consume(std::size_t count) {
  TSaveJob& job = *save_;
  job.Consumed += static_cast<std::int64_t>(count);
  job.Done += static_cast<std::int64_t>(count);
  // Equality is enough, as no caller counts past the end: PushSave cuts its piece to what is left,
  // SkipSave refuses more, and PushChecked starts from 0.
  if (job.Consumed == job.Order[job.Current]->Body.Header.StoredSize) {
    EndEntry();
    StartEntry();
  }
}

std::string TPackageReader::EndSave() {
  if (!save_) return Failure("failed", "no save in progress");
  // Moved out of save_, so the job is gone whatever the answer, and a second call finds no save.
  std::unique_ptr<TSaveJob> job = std::move(save_);
  if (!job->Failure.empty()) return job->Failure;
  return Guarded([&] {
    // StartEntry passes over entries without contents, so one still current here lacks stored
    // bytes.
    if (job->Current < job->Order.size()) {
      throw EReaderFailure("damaged", Utf8(job->Order[job->Current]->Name) + ": contents truncated");
    }
    // Done before the answer is built, so that a failure to write here replaces the success.
    if (job->Zip) job->Zip->Finish();
    TJsonObject answer;
    answer.Add("ok", true).Add("files", static_cast<std::int64_t>(job->Order.size()));
    if (job->Zip) answer.AddRaw("skipped", job->Skipped + "]");
    return answer.Text();
  });
}

}  // namespace sdf::web
