#pragma once
#include <cstddef>
#include <functional>
#include <string>

#include "host/import/KORImportedProduct.h"

// The imported product as the importer process hands it to the host on a pipe: a binary stream
// in this machine's byte order (both ends are one build), written as it is made and read as it
// arrives, so that a model of hundreds of megabytes is never held twice. The reader trusts
// nothing: counts are bounded, indices and links checked, numbers finite, before anything is used.
namespace KORImportDraftStream {

// Writes the whole product to `fd`; false when a write failed (the reader went away).
bool Write(int fd, const KORImportedProduct& product);

// Gives up to `size` bytes into `into` and answers how many; 0 at the end of the stream. It may
// answer fewer than asked. A failure (a deadline) is told by answering 0 and setting its own flag.
using Source = std::function<std::size_t(char* into, std::size_t size)>;

// Reads one product from the source into `product`, with identifiers ("ref-N", "inst-N") and types
// given. False with a sentence saying what is wrong when the bytes are not a whole, sound product.
bool Read(const Source& source, KORImportedProduct& product, std::string& problem);

}  // namespace KORImportDraftStream
