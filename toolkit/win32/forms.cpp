// The form's controls and dialogs (toolkit/forms.h) over the backend's windows: the list view,
// check boxes, dropped files, the common file dialogs and the clipboard. Paths cross here in
// UTF-16, the system's spelling, and travel on in UTF-8.
#include "toolkit/win32/backend.h"

#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "toolkit/win32/win32_toolkit.h"

namespace tk {
namespace win32 {
namespace {

// Converts in two passes, the first just measuring. The length is passed explicitly, so no
// terminating null is counted and the result has exactly the converted size. Empty text returns
// early because the API reports a length of zero as an error.
std::wstring Wide(const std::string& text, UINT codePage) {
  if (text.empty()) return {};
  const int length = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

// The length is in UTF-16 units, not bytes, and the text needs no terminating null. One unit can
// become up to three bytes, hence the measuring pass.
std::string Utf8(const wchar_t* text, std::size_t length) {
  if (length == 0) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0,
                                       nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), out.data(), size, nullptr,
                      nullptr);
  return out;
}

// The code page of titles, file type names and copied text. Paths, and the name suggested for
// saving, are UTF-8 instead, so a caller of Wide has to pick the right one.
constexpr UINT k1252 = 1252;

// "Name\0patterns\0...\0\0", as the dialogs take their filter.
std::wstring Filter(const std::vector<FileType>& types) {
  // No types give a lone null of size 1, which Dialog recognises and turns into no filter at all.
  std::wstring filter;
  for (const FileType& type : types) {
    filter += Wide(type.Name, k1252) + L'\0' + Wide(type.Patterns, k1252) + L'\0';
  }
  return filter + L'\0';
}

// Enough for many selected files, whose names the dialog writes one after the other.
constexpr DWORD kNamesBuffer = 1 << 16;

}  // namespace

// Keeps a reference to the toolkit, which must outlive it. AcceptDrops also hands its raw address
// to the window's subclass, so the object must stay alive while such a window can still receive
// messages.
class Win32Forms final : public Forms {
 public:
  explicit Win32Forms(Win32Toolkit& kit) : kit_(kit) {
    INITCOMMONCONTROLSEX common{sizeof common, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&common);
  }

  void SetColumns(ControlId list, const std::vector<ListColumn>& columns) override {
    HWND hwnd = ListHandle(list);
    if (!hwnd) return;
    SendMessageA(hwnd, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    for (std::size_t i = 0; i < columns.size(); ++i) {
      LVCOLUMNA column{};
      column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
      column.fmt = columns[i].AlignRight ? LVCFMT_RIGHT : LVCFMT_LEFT;
      // Widths are given in layout pixels and scaled here. The insertion index is the column's
      // place in the vector, and the same index later serves as the subitem number in SetRows.
      column.cx = kit_.Scale(columns[i].Width);
      column.pszText = const_cast<char*>(columns[i].Title.c_str());
      SendMessageA(hwnd, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&column));
    }
  }

  void SetRows(ControlId list, const std::vector<std::vector<std::string>>& rows) override {
    HWND hwnd = ListHandle(list);
    if (!hwnd) return;
    // Redrawing is off while the rows are replaced, so the list does not repaint for each cell.
    // Changes made meanwhile leave nothing to paint, which is why the whole list is invalidated
    // once redrawing is on again.
    SendMessageA(hwnd, WM_SETREDRAW, FALSE, 0);
    SendMessageA(hwnd, LVM_DELETEALLITEMS, 0, 0);
    for (std::size_t row = 0; row < rows.size(); ++row) {
      for (std::size_t cell = 0; cell < rows[row].size(); ++cell) {
        LVITEMA item{};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(row);
        item.iSubItem = static_cast<int>(cell);
        item.pszText = const_cast<char*>(rows[row][cell].c_str());
        // The first cell creates the row; the others fill subitems of a row that must already
        // exist, so cells go in from left to right.
        SendMessageA(hwnd, cell == 0 ? LVM_INSERTITEMA : LVM_SETITEMA, 0,
                     reinterpret_cast<LPARAM>(&item));
      }
    }
    SendMessageA(hwnd, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(hwnd, nullptr, TRUE);
  }

  std::vector<int> SelectedRows(ControlId list) const override {
    std::vector<int> rows;
    HWND hwnd = ListHandle(list);
    // The search begins after the given index, so -1 includes row 0. With rows 1 and 3 selected,
    // the index goes -1, 1, 3 and then -1, which ends the loop; the result is in ascending order.
    for (LRESULT at = -1; hwnd;) {
      at = SendMessageA(hwnd, LVM_GETNEXTITEM, static_cast<WPARAM>(at), LVNI_SELECTED);
      if (at < 0) break;
      rows.push_back(static_cast<int>(at));
    }
    return rows;
  }

  void SetChecked(ControlId checkBox, bool checked) override {
    if (HWND hwnd = kit_.Handle(checkBox))
      SendMessageA(hwnd, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  }

  bool Checked(ControlId checkBox) const override {
    HWND hwnd = kit_.Handle(checkBox);
    // Just the fully checked state counts: an indeterminate box, or a control without a window,
    // reads as false.
    return hwnd && SendMessageA(hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
  }

  void AcceptDrops(ControlId window,
                   std::function<void(const std::vector<std::string>&)> onDrop) override {
    HWND hwnd = kit_.Handle(window);
    if (!hwnd) return;
    // There is one handler for the whole object: a later call, even for another window, replaces
    // it. It is stored before the window starts accepting files, so a drop finds it in place.
    onDrop_ = std::move(onDrop);
    SetWindowSubclass(hwnd, DropProc, 0, reinterpret_cast<DWORD_PTR>(this));
    DragAcceptFiles(hwnd, TRUE);
  }

  std::vector<std::string> OpenFiles(ControlId owner, const std::string& title,
                                     const std::vector<FileType>& types, bool multiple) override {
    std::wstring names(kNamesBuffer, L'\0');
    const std::wstring filter = Filter(types), caption = Wide(title, k1252);
    OPENFILENAMEW dialog = Dialog(owner, filter, caption, names);
    dialog.Flags |= OFN_FILEMUSTEXIST | (multiple ? OFN_ALLOWMULTISELECT : 0);
    const Win32Toolkit::ModalLoop modal(kit_);
    // Cancelling and a failed dialog both give an empty list.
    if (!GetOpenFileNameW(&dialog)) return {};
    // One file: its path. Several: the folder, then each name, each ended by a null.
    std::vector<std::string> parts;
    for (const wchar_t* at = names.c_str(); *at; at += std::wcslen(at) + 1)
      parts.push_back(Utf8(at, std::wcslen(at)));
    if (parts.size() <= 1) return parts;
    std::vector<std::string> files;
    const std::string folder = parts.front();
    // A drive's root already ends in a backslash: "C:\" and "a.txt" give "C:\a.txt", while
    // "C:\dir" needs one added. The first part is the folder, so the files start at index 1.
    const bool separated = !folder.empty() && folder.back() == '\\';
    for (std::size_t i = 1; i < parts.size(); ++i)
      files.push_back(folder + (separated ? "" : "\\") + parts[i]);
    return files;
  }

  std::optional<std::string> SaveFile(ControlId owner, const std::string& title,
                                      const std::vector<FileType>& types,
                                      const std::string& suggested) override {
    std::wstring name = Wide(suggested, CP_UTF8);
    // The buffer holds the suggestion on entry and the chosen path on return, so it needs room for
    // more than the suggestion. "a.exe" has 5 characters and gets 1040; a very long name still
    // gets its terminating null.
    name.resize(std::max<std::size_t>(name.size() + 1, MAX_PATH * 4), L'\0');
    const std::wstring filter = Filter(types), caption = Wide(title, k1252);
    OPENFILENAMEW dialog = Dialog(owner, filter, caption, name);
    // Appended by the dialog when the user types a name without an extension: "setup" becomes
    // "setup.exe".
    dialog.lpstrDefExt = L"exe";
    const Win32Toolkit::ModalLoop modal(kit_);
    if (!GetSaveFileNameW(&dialog)) return std::nullopt;
    // The string still has the size of the buffer, so the path's length is counted up to its first
    // null.
    return Utf8(name.c_str(), std::wcslen(name.c_str()));
  }

  void CopyText(ControlId owner, const std::string& text) override {
    const std::wstring wide = Wide(text, k1252);
    if (!OpenClipboard(kit_.Handle(owner))) return;
    EmptyClipboard();
    // The terminating null is part of the data: "ab" takes (2 + 1) * 2 = 6 bytes.
    const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
      if (void* at = GlobalLock(memory)) {
        std::memcpy(at, wide.c_str(), bytes);
        GlobalUnlock(memory);
        // The clipboard owns the memory once it takes it.
        if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
      } else {
        // The block was never offered to the clipboard, so it is still ours to free. The clipboard
        // is closed below on this path too.
        GlobalFree(memory);
      }
    }
    CloseClipboard();
  }

 private:
  // What both file dialogs take: the strings must outlive the call.
  OPENFILENAMEW Dialog(ControlId owner, const std::wstring& filter, const std::wstring& caption,
                       std::wstring& names) const {
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = kit_.Handle(owner);
    dialog.lpstrFilter = filter.size() > 1 ? filter.c_str() : nullptr;
    // The dialog writes its result into this storage, so the string must not be resized or moved
    // between here and the call.
    dialog.lpstrFile = names.data();
    dialog.nMaxFile = static_cast<DWORD>(names.size());
    dialog.lpstrTitle = caption.c_str();
    dialog.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    return dialog;
  }

  // Yields null for an unknown control or one of another kind, so list view messages are not sent
  // to a window that would read them differently.
  HWND ListHandle(ControlId list) const {
    const Control* control = kit_.Find(list);
    return control && control->Options.Kind == ControlKind::List ? control->hwnd : nullptr;
  }

  static LRESULT CALLBACK DropProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR, DWORD_PTR data) {
    if (message == WM_DROPFILES) {
      reinterpret_cast<Win32Forms*>(data)->OnDrop(reinterpret_cast<HDROP>(wParam));
      return 0;
    }
    // The subclass is taken off at the window's last message, which is then still passed on down
    // the chain.
    if (message == WM_NCDESTROY) RemoveWindowSubclass(hwnd, DropProc, 0);
    return DefSubclassProc(hwnd, message, wParam, lParam);
  }

  void OnDrop(HDROP drop) {
    std::vector<std::string> paths;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
      // The first query returns the length without the null, so one more character is reserved for
      // it.
      std::wstring path(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
      const UINT length = DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size()));
      if (length > 0) paths.push_back(Utf8(path.c_str(), length));
    }
    // The paths are copies by now, so the system's drop memory can be released before the handler
    // runs, however long that takes.
    DragFinish(drop);
    kit_.Call(onDrop_, paths);
  }

  Win32Toolkit& kit_;
  std::function<void(const std::vector<std::string>&)> onDrop_;
};

}  // namespace win32

// The cast is unchecked: the toolkit must really be a Win32Toolkit.
std::unique_ptr<Forms> CreateWin32Forms(Toolkit& toolkit) {
  return std::make_unique<win32::Win32Forms>(static_cast<win32::Win32Toolkit&>(toolkit));
}

}  // namespace tk
