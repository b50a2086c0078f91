// The store file's eleven pieces, in the order they lie in the file.
#include "book/store_file.h"

#include "files/byte_codec.h"

namespace varnatek {

std::vector<std::uint8_t> EncodeStoreFile(const Book& book) {
  ByteWriter out;
  for (const auto& row : book.TimeTable)
    for (std::uint32_t time : row) out.PutU32(time);
  for (const auto& name : book.PlayerNames) out.PutBytes(name.data(), name.size());
  for (const auto& preset : book.ShowPresets) out.PutBytes(preset.data(), preset.size());
  out.PutU8(book.MultiplayerMode);
  out.PutU8(book.CursorColumn);
  out.PutU8(book.CursorRow);
  out.PutU8(book.FirstRowLevel);
  out.PutU8(book.ReferenceColumn);
  out.PutU8(book.CurrentLevel);
  out.PutBytes(book.ShownPlayers.data(), book.ShownPlayers.size());
  out.PutU8(book.RatingMode);
  return out.bytes();
}

Book DecodeStoreFile(std::span<const std::uint8_t> bytes) {
  Book book;
  ByteReader in(bytes.first(std::min(bytes.size(), kStoreFileSize)));
  for (auto& row : book.TimeTable)
    for (std::uint32_t& time : row) in.GetU32(time);
  for (auto& name : book.PlayerNames) in.GetBytes(name.data(), name.size());
  for (auto& preset : book.ShowPresets) in.GetBytes(preset.data(), preset.size());
  in.GetU8(book.MultiplayerMode);
  in.GetU8(book.CursorColumn);
  in.GetU8(book.CursorRow);
  in.GetU8(book.FirstRowLevel);
  in.GetU8(book.ReferenceColumn);
  in.GetU8(book.CurrentLevel);
  in.GetBytes(book.ShownPlayers.data(), book.ShownPlayers.size());
  in.GetU8(book.RatingMode);
  ClampViewState(book);
  return book;
}

Book ReadStoreFile(const std::filesystem::path& dir) {
  const auto bytes = ReadFileBytes(dir / kStoreFileName, kStoreFileSize);
  if (!bytes) return MakeDefaultBook();
  return DecodeStoreFile(*bytes);
}

std::optional<WriteError> WriteStoreFile(const Book& book, const std::filesystem::path& dir) {
  return ReplaceFile(dir / kStoreFileName, EncodeStoreFile(book));
}

}  // namespace varnatek
