#pragma once

// Requests of exactly the largest size the exports take, each well-formed for its export (in
// the order scan, read, fill, sections), so that they reach the search for the word processor.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace docfill::test {

inline constexpr std::size_t kLargestRequest = 1'048'576;

inline std::string paddedToLargest(std::string_view request) {
  std::string padded(request);
  padded.resize(kLargestRequest, ' ');
  return padded;
}

inline const std::array<std::string, 4>& largestRequests() {
  static const std::array<std::string, 4> requests{
      paddedToLargest("{}"), paddedToLargest("Brief.docx"),
      paddedToLargest(R"({"doc":{"name":"a","path":""},"fills":[],"expected_fingerprint":""})"),
      paddedToLargest(
          R"({"doc":{"name":"a","path":""},"sections":[{"category":"c","headings":["h"],"text":""}]})")};
  return requests;
}

}  // namespace docfill::test
