#pragma once

namespace nimbra {

// Marks an English text kept in a constant, a table or a constructor argument
// as a lookup key. It returns the key unchanged; scripts/strings-keys reads the
// marks, so every key the program looks up reaches the strings tables even
// where no text() or formatted() call names it.
consteval const char* textKey(const char* key) { return key; }

}  // namespace nimbra
