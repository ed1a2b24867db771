// The swap-file record store: fixed-size records in a scratch file of the
// current directory, organised in pages of equal size. One store is open at
// a time; its file exists while it is open.
//
// File layout (no header): page p (0-based) occupies bytes p * page size to
// (p + 1) * page size - 1; record i of page p starts at p * page size +
// i * record size. A text record of N bytes holds the text's length (0 to
// N - 1) in byte 0, the characters after it and zeros up to N bytes.
//
// No operation lets an I/O error escape: failures become the result codes
// and flags below.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos.h"
#include "platform/pstring.h"

namespace tabulon {

// Low byte: the record kind (1 to 5); high byte: the text length N of a
// kind-4 record, 0 standing for 255. 0x5004: kind 4, records of 80 bytes.
using SwapDescriptor = std::uint16_t;

inline constexpr std::uint8_t kSwapCreated = 0;
inline constexpr std::uint8_t kSwapBadKind = 3;
inline constexpr std::uint8_t kSwapNoSpace = 4;
inline constexpr std::uint8_t kSwapIoError = 5;

inline constexpr std::uint8_t kTextRecordKind = 4;

struct SwapStoreState {
  PString file_name;           // without directory
  std::string full_path;       // directory, separator and file name of the open store
  bool open = false;
  std::uint8_t record_kind = 0;
  std::uint8_t text_length = 0;  // N
  std::int64_t page_size = 0;    // bytes per page
  std::int64_t page_count = 0;
  platform::DosFile file;
  bool DisplaySwapReady = false;
};

SwapStoreState& SwapStore();

// Program start-up: name "SYSTEM.SWP", store not open.
void StartSwapStore();
// Back to the state before start-up; an open file is closed, not deleted.
void ResetSwapStore();

void SetSwapName(const PString& name);
// The file's full path: the directory and the name joined by one separator
// (also at the root). False when the name is no plain file name or the path
// is longer than 255 characters.
bool SwapFilePath(std::string directory, std::string_view name, std::string& path);
// The current directory as the host gives it ("/" at the root); an empty
// text when it cannot be read or is longer than 255 characters.
PString GetCurrentDir();
std::uint8_t CreateSwapStore(SwapDescriptor descriptor, std::int32_t record_count,
                             std::int32_t page_count);
PString ReadSwapRecord(std::int32_t page, std::int32_t index);
bool WriteSwapRecord(std::int32_t page, std::int32_t index, const PString& text);
bool CloseSwapStore();

// The toolkit's display swap file: DISPLAY.SWP, 10 pages of 5000 records of
// 80 bytes. DisplaySwapReady tells whether it was created.
void OpenDisplaySwap();
inline bool DisplaySwapReady() { return SwapStore().DisplaySwapReady; }

}  // namespace tabulon
