#include "host/plm/KORPLMXmlFileWriter.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "host/system/KORParallelFor.h"
#include "host/system/KORWorkStop.h"

namespace {

// Numbers per block a thread formats at once (about 1 MB of text), and numbers it makes at a time.
constexpr std::size_t kBlockNumbers = 96 * 1024;
constexpr std::size_t kFillNumbers = 3 * 1024;
constexpr std::size_t kNumberText = 32;

// The longest text of one number: ten digits, or a float's shortest form (sign, nine digits, point,
// exponent "e-38").
template <class Number>
constexpr std::size_t LongestText() {
  return std::is_same_v<Number, float> ? 15 : 10;
}

template <class Number>
char* Format(char* out, const Number* values, std::size_t count, bool spaceFirst) {
  for (std::size_t i = 0; i < count; ++i) {
    if (i || spaceFirst) *out++ = ' ';
    out = std::to_chars(out, out + kNumberText, values[i]).ptr;
  }
  return out;
}

}  // namespace

KORPLMXmlFileWriter::KORPLMXmlFileWriter(KORFileHandle file)
    : _File(file), _Buffer(new (std::nothrow) char[kCapacity]), _Ok(file && _Buffer) {}

bool KORPLMXmlFileWriter::Flush() {
  // Asked once a buffer: a person who stops a long export waits a block at most.
  if (_Ok && KORWorkStop::Requested()) _Ok = false;
  if (_Ok && _Used) Wrote(_Buffer.get(), _Used);
  _Used = 0;
  return _Ok;
}

void KORPLMXmlFileWriter::Wrote(const void* data, std::size_t size) {
  errno = 0;
  std::size_t count = 0;
  if (SUCCEEDED(KORFWrite(_File, data, size, &count)) && count == size) return;
  _Ok = false;
  if (!_WriteError) _WriteError = errno ? errno : EIO;
}

void KORPLMXmlFileWriter::Raw(std::string_view text) {
  if (!_Ok) return;
  if (text.size() >= kCapacity / 2 && Flush()) {  // a large piece goes to the file as it is
    Wrote(text.data(), text.size());
    return;
  }
  while (!text.empty()) {
    if (_Used == kCapacity) Flush();
    if (!_Ok) return;
    const std::size_t n = std::min(text.size(), kCapacity - _Used);
    std::memcpy(_Buffer.get() + _Used, text.data(), n);
    _Used += n;
    text.remove_prefix(n);
  }
}

void KORPLMXmlFileWriter::Escaped(const std::string& value) {
  const char* s = value.c_str();  // a value ends at its first NUL, as a C string does
  while (*s) {
    const char* plain = s;
    while (*s && static_cast<unsigned char>(*s) >= 32 && *s != '&' && *s != '<' && *s != '"') ++s;
    Raw(std::string_view(plain, static_cast<std::size_t>(s - plain)));
    if (!*s) break;
    const unsigned char c = static_cast<unsigned char>(*s++);
    if (c == '&') Raw("&amp;");
    else if (c == '<') Raw("&lt;");
    else if (c == '"') Raw("&quot;");
    else {
      const char entity[] = {'&', '#', static_cast<char>('0' + c / 10), static_cast<char>('0' + c % 10), ';'};
      Raw(std::string_view(entity, sizeof entity));
    }
  }
}

void KORPLMXmlFileWriter::Attribute(std::string_view name, const std::string& value) {
  Raw(" ");
  Raw(name);
  Raw("=\"");
  Escaped(value);
  Raw("\"");
}

void KORPLMXmlFileWriter::Attribute(std::string_view name, unsigned long long value) {
  char text[kLongestNumber];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  Raw(" ");
  Raw(name);
  Raw("=\"");
  Raw(std::string_view(text, static_cast<std::size_t>(end - text)));
  Raw("\"");
}

template <class Number>
void KORPLMXmlFileWriter::WriteNumbers(const Number* values, std::size_t count, bool continued) {
  for (std::size_t done = 0; done < count && _Ok;) {
    Reserve(kFillNumbers * (kNumberText + 1));
    const std::size_t n = std::min(kFillNumbers, count - done);
    char* end = Format(_Buffer.get() + _Used, values + done, n, done || continued);
    _Used = static_cast<std::size_t>(end - _Buffer.get());
    done += n;
  }
}

template <class Number>
void KORPLMXmlFileWriter::WriteNumbersInBlocks(std::size_t count, std::size_t group, unsigned threads,
                                               const Fill<Number>& fill, bool continued) {
  const std::size_t block = kBlockNumbers / group * group;
  const std::size_t fillAtOnce = kFillNumbers / group * group;
  const std::size_t blocks = (count + block - 1) / block;
  // A thread formats a block into a buffer, then writes it as soon as the blocks before it are
  // written, so writing overlaps formatting and the bytes are those of one thread. A thread takes
  // its next block only after writing, so the text in memory is a block per thread; a buffer's
  // room is left unwritten until the text is made, so only the text takes pages.
  // The buffers are made here, one for each thread, so that they come from this thread's heap and
  // go back to it together.
  const std::size_t room = block * (LongestText<Number>() + 1) + kNumberText;
  const unsigned working = static_cast<unsigned>(std::min<std::size_t>(blocks, std::max(1u, threads)));
  std::vector<std::unique_ptr<char[]>> spare(working);  // buffers between blocks
  for (std::unique_ptr<char[]>& buffer : spare) {
    buffer.reset(new (std::nothrow) char[room]);
    if (!buffer) _Ok = false;
  }
  if (!_Ok) return;
  std::mutex spareMutex, turnMutex;
  std::condition_variable turn;
  std::size_t written = 0;  // blocks written (or given up)
  bool stopped = false;     // a block could not be written: the rest is given up
  std::atomic<bool> givenUp{false};  // `stopped`, for the threads that have not made their block yet
  KORParallelFor(blocks, working, [&](std::size_t index) {
    std::unique_ptr<char[]> buffer;
    {
      std::lock_guard lock(spareMutex);  // never empty: a thread holds one buffer at a time
      buffer = std::move(spare.back());
      spare.pop_back();
    }
    char* at = buffer.get();
    // A block that will not be written is not made: a stopped export ends after the blocks
    // being made, whatever the size of the model.
    const bool skipped = givenUp || KORWorkStop::Requested();
    const std::size_t begin = index * block, end = std::min(count, begin + block);
    Number values[kFillNumbers];
    for (std::size_t at0 = begin; at0 < end && !skipped; at0 += fillAtOnce) {
      const std::size_t n = std::min(fillAtOnce, end - at0);
      fill(at0, n, values);
      at = Format(at, values, n, at0 > 0 || continued);
    }
    {
      std::unique_lock lock(turnMutex);
      turn.wait(lock, [&] { return written == index; });
      if (skipped) _Ok = false;
      else if (!stopped) Raw(std::string_view(buffer.get(), static_cast<std::size_t>(at - buffer.get())));
      stopped = stopped || !_Ok;
      givenUp = stopped;
      ++written;
    }
    turn.notify_all();
    std::lock_guard lock(spareMutex);
    spare.push_back(std::move(buffer));
  });
}

void KORPLMXmlFileWriter::Numbers(std::size_t count, std::size_t group, unsigned threads, const Fill<float>& fill,
                                  bool continued) {
  WriteNumbersInBlocks(count, group, threads, fill, continued);
}

void KORPLMXmlFileWriter::Numbers(std::size_t count, std::size_t group, unsigned threads,
                                  const Fill<std::uint32_t>& fill, bool continued) {
  WriteNumbersInBlocks(count, group, threads, fill, continued);
}

void KORPLMXmlFileWriter::Numbers(const float* values, std::size_t count, bool continued) {
  WriteNumbers(values, count, continued);
}

void KORPLMXmlFileWriter::Numbers(const std::uint32_t* values, std::size_t count, bool continued) {
  WriteNumbers(values, count, continued);
}
