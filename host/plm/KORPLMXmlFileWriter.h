#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <LUMPublishCommon/platform/KORSysFiles.h>

// Writes XML text to an open file through a buffer of its own, so that a large document goes to
// the file as it is made instead of being built in memory first. Numbers are formatted with
// std::to_chars (shortest form that reads back the same value). Escaping follows what the XML
// reader of the tests and the devserver accepts and what the export always wrote: in attribute
// values & < " become entities and control characters become &#NN;, a value ends at its first
// NUL. Not thread-safe; the caller closes the file after Flush.
class KORPLMXmlFileWriter {
 public:
  explicit KORPLMXmlFileWriter(KORFileHandle file);
  KORPLMXmlFileWriter(const KORPLMXmlFileWriter&) = delete;
  KORPLMXmlFileWriter& operator=(const KORPLMXmlFileWriter&) = delete;

  // Markup as it is.
  void Raw(std::string_view text);
  // ` name="value"` with the value escaped.
  void Attribute(std::string_view name, const std::string& value);
  void Attribute(std::string_view name, unsigned long long value);
  // Numbers separated by single spaces; `continued`: a space before the first too, for a list
  // written in several calls.
  void Numbers(const float* values, std::size_t count, bool continued = false);
  void Numbers(const std::uint32_t* values, std::size_t count, bool continued = false);

  // `count` numbers that `fill(first, n, out)` puts into out[0..n) (numbers first .. first+n-1 of
  // the list; n is a multiple of `group` except at the end), formatted in blocks on up to
  // `threads` threads and written in their order: the bytes are those of one thread.
  template <class Number>
  using Fill = std::function<void(std::size_t first, std::size_t n, Number* out)>;
  void Numbers(std::size_t count, std::size_t group, unsigned threads, const Fill<float>& fill, bool continued);
  void Numbers(std::size_t count, std::size_t group, unsigned threads, const Fill<std::uint32_t>& fill, bool continued);

  // Writes what is buffered; false when any write failed.
  bool Flush();
  bool Ok() const { return _Ok; }
  // The system's error number of the first write that failed (ENOSPC for a full disk); 0 when none
  // did (a stop asked of the host's work fails the writer without one).
  int WriteError() const { return _WriteError; }

 private:
  static constexpr std::size_t kCapacity = 1u << 20;
  static constexpr std::size_t kLongestNumber = 32;  // a float or a 64-bit integer with room to spare
  void Reserve(std::size_t bytes) {
    if (_Used + bytes > kCapacity) Flush();
  }
  void Escaped(const std::string& value);
  template <class Number>
  void WriteNumbers(const Number* values, std::size_t count, bool continued);
  template <class Number>
  void WriteNumbersInBlocks(std::size_t count, std::size_t group, unsigned threads, const Fill<Number>& fill,
                            bool continued);

  KORFileHandle _File;
  std::unique_ptr<char[]> _Buffer;
  std::size_t _Used = 0;
  bool _Ok;
  int _WriteError = 0;
  void Wrote(const void* data, std::size_t size);
};
