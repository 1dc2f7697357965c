// The download mark as the alternate data stream "path:Zone.Identifier" of NTFS.
#include "os/download_mark.h"

#include <windows.h>

#include <string>

#include "os/win32/wide_path.h"

namespace os {
namespace {

WidePath StreamOf(const std::string& path) {
  WidePath stream(path);
  stream.Append(L":Zone.Identifier");
  return stream;
}

class HandleCloser {
 public:
  explicit HandleCloser(HANDLE handle) : handle_(handle) {}
  ~HandleCloser() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  HandleCloser(const HandleCloser&) = delete;
  HandleCloser& operator=(const HandleCloser&) = delete;
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_;
};

class StreamDownloadMarks : public DownloadMarks {
 public:
  std::string Read(const std::string& path) override {
    // Shared every way: the stream of a running program or of a file open elsewhere.
    const HandleCloser stream(CreateFileW(StreamOf(path).Get(), GENERIC_READ,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (stream.Get() == INVALID_HANDLE_VALUE) return {};
    // One byte past the limit tells an over-long mark from one that fills it.
    std::string text(kMaxDownloadMark + 1, '\0');
    DWORD filled = 0;
    while (filled < text.size()) {
      DWORD got = 0;
      if (!ReadFile(stream.Get(), &text[filled], static_cast<DWORD>(text.size() - filled), &got,
                    nullptr) ||
          got == 0) {
        break;
      }
      filled += got;
    }
    text.resize(filled);
    return IsDownloadMark(text) ? text : std::string();
  }

  void Write(const std::string& path, const std::string& mark) override {
    if (mark.empty()) return;
    const WidePath name = StreamOf(path);
    bool complete = false;
    {
      const HandleCloser stream(CreateFileW(name.Get(), GENERIC_WRITE, 0, nullptr,
                                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
      if (stream.Get() == INVALID_HANDLE_VALUE) return;
      DWORD written = 0;
      complete = WriteFile(stream.Get(), mark.data(), static_cast<DWORD>(mark.size()), &written,
                           nullptr) &&
                 written == mark.size();
    }
    // A cut mark may have lost its ZoneId; no mark is the honest state then.
    if (!complete) DeleteFileW(name.Get());
  }
};

}  // namespace

DownloadMarks& SystemDownloadMarks() {
  static StreamDownloadMarks marks;
  return marks;
}

}  // namespace os
